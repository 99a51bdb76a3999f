// The whole lidar KOR import (read, parse, walk, encode) of a large experiment
// next to libxml2's bare parse of the same file, in the same run. The
// experiment holds 5,000 world objects over all object lists and 500 lidar
// sensors with every attribute the importers read. The import may cost at most
// 1.3 times the parse.
//
// A second case grows one object: n lidars on one actor that offers n
// attachment points, each lidar on its own point. The import must grow
// linearly with n: 16,000 take at most 10 times as long as 2,000. libxml2's own
// growth on the same two files is reported beside it, so that the quotient of
// the two says what the importer adds.
//
// Each iteration runs every side in turn (for the second case eight imports of
// 2,000 to one of 16,000, about as long), so that load from other work on the
// machine falls on all alike; the ratios are taken per repetition, and their
// medians are reported and checked.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "lidar.pb.h"
#include "lidar/LidarModelKORImporter.h"
#include "support/TempDir.h"
#include "zel/EncodedData.h"

namespace {

// The writer's counts must add up to this: 1,000 from the actors and their line placements, 1,000
// in the environment, 700 graph elements, 1,700 in the five plain infrastructure lists, 300 sensor
// holders and 300 paths. Changing a count in experiment() means changing this too, or BenchFile is
// not valid.
constexpr int kWorldObjects = 5000;
// 300 come from the actors (i % 8 < 3 of 800) and 200 from the sensor holders (i % 3 < 2 of 300).
constexpr int kLidars = 500;
constexpr int kObjectTypeItems = 48;
constexpr double kImportTarget = 1.3;
constexpr int kUntimedRuns = 2;
constexpr int kSmallLidars = 2000;
constexpr int kLargeLidars = 16000;
// The division must stay exact: 16,000 / 2,000 gives 8, which is also the ratio that purely linear
// growth would show.
constexpr int kSmallRunsPerLarge = kLargeLidars / kSmallLidars;
// Linear growth gives 8, so 10 leaves a quarter for noise and fixed costs, while quadratic growth
// would give about 64.
constexpr double kGrowthTarget = 10;

// Writes the experiment text, counting what it writes so the setup can check
// the shape against the constants above.
class ExperimentWriter {
 public:
  std::string text;
  int objects = 0;
  // Doubles as the running number of the next lidar, from which its attributes are derived.
  int lidars = 0;
  // Objects written with a SensorInfo element. The imported model must hold exactly this many
  // objects.
  int detectables = 0;
  int lidarTypeItems = 0;

  void experiment() {
    // Reserves 16 MiB up front, so that the many small appends do not keep moving the text.
    text.reserve(16 << 20);
    text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    text += "<Experiment Name=\"Benchmark experiment\" Version=\"4.2\">\n";
    // Settings first: the walk applies them after the object lists anyway.
    text +=
        " <SensorSettings LidarDesiredAccuracy=\"5\" LidarFarClippingDistance=\"250.5\""
        " LidarNearClippingDistance=\"0.1\" RadarDesiredAccuracy=\"3\""
        " CameraNearClippingDistance=\"0.05\"/>\n";
    list(" ", "Actors", 800, [this](int i) { actor(i); });
    text += " <Environment>\n";
    list("  ", "Underlays", 300, [this](int i) { plain("Underlay", i, "   "); });
    list("  ", "NatureElements", 600, [this](int i) { plain("NatureElement", i, "   "); });
    list("  ", "DirtSpots", 100, [this](int i) { plain("DirtSpot", i, "   "); });
    text += " </Environment>\n";
    text += " <InfraStructure>\n";
    text += "  <GraphBasedElements>\n";
    for (int i = 0; i < 300; ++i) graphElement(i, 0, "   ");
    text += "  </GraphBasedElements>\n";
    list("  ", "RoadSegments", 500, [this](int i) { plain("RoadSegment", i, "   "); });
    list("  ", "Buildings", 500, [this](int i) { plain("Building", i, "   "); });
    list("  ", "AbstractObjects", 200, [this](int i) { plain("AbstractObject", i, "   "); });
    list("  ", "TrafficSigns", 300, [this](int i) { plain("TrafficSign", i, "   "); });
    list("  ", "InfraOthers", 200, [this](int i) { plain("InfraOther", i, "   "); });
    list("  ", "SensorHolders", 300, [this](int i) { sensorHolder(i); });
    text += " </InfraStructure>\n";
    list(" ", "Paths", 300, [this](int i) { plain("Path", i, "  "); });
    objectTypeSettings();
    text += "</Experiment>\n";
  }

 private:
  // Calls item with 0 to count - 1 between the opening and closing tag. The item writes its own
  // indentation, which has to be passed to it separately.
  template <typename Item>
  void list(const char* indent, const char* listName, int count, Item item) {
    text += indent;
    text += "<" + std::string(listName) + ">\n";
    for (int i = 0; i < count; ++i) item(i);
    text += indent;
    text += "</" + std::string(listName) + ">\n";
  }

  // Every argument arrives as a double, integers included, so the format may only use
  // floating-point conversions such as %.1f; a %d here would be undefined. Arguments the format
  // does not use are ignored, and output beyond 511 characters is cut off.
  void appendf(const char* format, double a = 0, double b = 0, double c = 0) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    text += buffer;
  }

  // Opening tag and the elements every world object has; the caller closes it.
  void open(const char* element, int i, const std::string& indent, bool withSensorInfo) {
    // Numbers objects across all lists, nested ones included, so ids run from 100000 to 104999.
    // That keeps them clear of the lidars, which start at 1000, and of the other sensors, which
    // start at 900000.
    const int id = 100000 + objects++;
    text += indent + "<" + element + " UniqueId=\"" + std::to_string(id) + "\" Name=\"" + element +
            "_" + std::to_string(i) + "\" Description=\"" + element + " number " +
            std::to_string(i) + "\" ModelFile=\"models/" + element + "_" + std::to_string(i % 17) +
            ".osgb\" Visible=\"true\">\n";
    text += indent;
    // The z term groups as (i % 3) * 0.5, so heights cycle through 0, 0.5 and 1.
    appendf(" <Location x=\"%.3f\" y=\"%.3f\" z=\"%.2f\"/>\n", i * 1.25, -i * 0.75, i % 3 * 0.5);
    text += indent;
    appendf(" <Orientation roll=\"0\" pitch=\"%.1f\" yaw=\"%.1f\"/>\n", (i % 5) - 2.0,
            (i * 7) % 360);
    if (withSensorInfo) {
      // Counted at the one place that writes the element, so the expected object count follows any
      // change to the callers' conditions.
      ++detectables;
      text += indent + " <SensorInfo>\n";
      text += indent + "  <RAVSensorInfo DefaultORMFile=\"orm/default_" + std::to_string(i % 11) +
              ".orm\">\n";
      text += indent + "   <UserSpecifiedModels>\n";
      // Even objects get one user model, odd ones two, each with its own technology filter.
      for (int m = 0; m < 1 + i % 2; ++m) {
        text += indent + "    <ORMFile TechnologyFilter=\"Tech" + std::to_string(m) +
                "\" File=\"orm/user_" + std::to_string((i + m) % 23) + ".orm\"/>\n";
      }
      text += indent + "   </UserSpecifiedModels>\n";
      text += indent + "  </RAVSensorInfo>\n";
      text += indent + " </SensorInfo>\n";
    }
  }

  void close(const char* element, const std::string& indent) {
    text += indent + "</" + element + ">\n";
  }

  void plain(const char* element, int i, const std::string& indent) {
    // Every fifth object, beginning with number 0, goes without sensor information and must
    // therefore not show up in the imported model.
    open(element, i, indent, i % 5 != 0);
    close(element, indent);
  }

  void attachmentPoints(const std::string& indent) {
    static const char* const kNames[] = {"Roof", "FrontBumper", "RearBumper"};
    text += indent + " <AttachmentPointIds>\n";
    // The ids run from 1 to 3 in the order of kNames, whose names the lidars use in
    // CurrentAttachmentPoint. A name changed here has to change in kPoints of lidarSensor too.
    for (int p = 0; p < 3; ++p) {
      // Both key forms occur in files.
      const char* keyElement = p == 1 ? "string" : "AttachmentPoint";
      text += indent + "  <item><key><" + keyElement + ">" + kNames[p] + "</" + keyElement +
              "></key><value><int>" + std::to_string(p + 1) + "</int></value></item>\n";
    }
    text += indent + " </AttachmentPointIds>\n";
  }

  void actor(int i) {
    const std::string indent = "  ";
    // The tag stays open until close() at the end, so that attachment points, sensors and line
    // placements become children of the actor.
    open("Actor", i, indent, i % 4 != 3);
    attachmentPoints(indent);
    text += indent + " <Sensors>\n";
    // Actors 0, 1 and 2 of every eight carry a lidar. Actor 0 also gets a radar, so both kinds
    // occur side by side in one sensor list, while actor 3 has an empty one.
    if (i % 8 < 3) lidarSensor(indent + "  ");
    if (i % 4 == 0) otherSensor("RadarSensor", i, indent + "  ");
    text += indent + " </Sensors>\n";
    if (i % 4 == 1) {
      text += indent + " <LinePlacements>\n";
      // A world object nested in another one: it takes its own id and counts towards objects and
      // detectables, which adds 200 objects for 800 actors.
      open("LinePlacementBase", i, indent + "  ", true);
      close("LinePlacementBase", indent + "  ");
      text += indent + " </LinePlacements>\n";
    }
    close("Actor", indent);
  }

  void sensorHolder(int i) {
    const std::string indent = "   ";
    open("SensorHolder", i, indent, i % 2 == 0);
    attachmentPoints(indent);
    text += indent + " <Sensors>\n";
    // Two of three holders carry a lidar; the third carries two sensors of other kinds, which the
    // import has to pass over.
    if (i % 3 < 2) {
      lidarSensor(indent + "  ");
    } else {
      otherSensor("CameraSensor", i, indent + "  ");
      otherSensor("UltrasonicSensor", i, indent + "  ");
    }
    text += indent + " </Sensors>\n";
    close("SensorHolder", indent);
  }

  // 300 roots, each with one connected element, every third of those with one more.
  void graphElement(int i, int depth, const std::string& indent) {
    // Depth shifts the choice, so a chain mixes both cases: for i = 3 the root has no sensor
    // information, but its two descendants do.
    open("GraphBasedElementBase", i, indent, (i + depth) % 3 != 0);
    // Ends the recursion: depth 0 always nests, depth 1 only when i is a multiple of 3, depth 2
    // never. This makes 300 + 300 + 100 = 700 elements.
    if (depth < 2 && (depth == 0 || i % 3 == 0)) {
      text += indent + " <ConnectingElements>\n";
      graphElement(i, depth + 1, indent + "  ");
      text += indent + " </ConnectingElements>\n";
    }
    close("GraphBasedElementBase", indent);
  }

  // These sensors do not raise the lidar count, and the check after the benchmark demands exactly
  // kLidars sensors, so one that slipped into the model would make it fail.
  void otherSensor(const char* type, int i, const std::string& indent) {
    text += indent + "<Sensor type=\"" + type + "\" UniqueId=\"" + std::to_string(900000 + i) +
            "\" id=\"" + type + "_" + std::to_string(i) +
            "\" Description=\"Other kind\" Visualize=\"True\" Annotate=\"False\""
            " FovAzimuth=\"60\" FovElevation=\"20\" Range=\"80\" Resolution=\"1280x720\">\n";
    text += indent + " <Location x=\"1.2\" y=\"0\" z=\"0.6\"/>\n";
    text += indent + " <Orientation roll=\"0\" pitch=\"0\" yaw=\"0\"/>\n";
    text += indent + "</Sensor>\n";
  }

  void lidarSensor(const std::string& indent) {
    static const char* const kBeamTypes[] = {"Pyramid", "Cone", "Elliptical_Cone", "Pencil"};
    static const char* const kPatterns[] = {"LineMode", "ArrayMode", "MatrixMode"};
    static const char* const kGrids[] = {"TopLeft to BottomRight", "BottomLeft to TopRight",
                                         "TopRight to BottomLeft", "BottomRight to TopLeft"};
    static const char* const kDrifts[] = {"None", "Gaussian", "Unidirectional"};
    static const char* const kNoises[] = {"Additive", "Multiplicative"};
    static const char* const kPoints[] = {"Roof", "FrontBumper", "RearBumper"};
    // Numbering runs through the whole file: 0 to 299 on the actors, 300 to 499 on the sensor
    // holders. The remainders of n below vary the values between lidars while every run writes the
    // same file.
    const int n = lidars++;
    // Writes the value as it is, without XML escaping, so it must not contain quotes, ampersands
    // or angle brackets.
    auto attribute = [this](const char* name, const std::string& value) {
      text += " ";
      text += name;
      text += "=\"";
      text += value;
      text += "\"";
    };
    // %g drops trailing zeros and keeps six significant digits: 250 is written as 250 and 0.0025
    // as 0.0025. The values used here are of a size that needs no exponent.
    auto number = [&](const char* name, double value) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%g", value);
      attribute(name, buffer);
    };
    auto flag = [&](const char* name, bool value) { attribute(name, value ? "True" : "False"); };

    text += indent + "<Sensor";
    attribute("type", "LidarSensor");
    attribute("UniqueId", std::to_string(1000 + n));
    attribute("id", "Lidar_" + std::to_string(n));
    attribute("Description", "Roof lidar " + std::to_string(n));
    flag("Visualize", n % 2 == 0);
    flag("Annotate", n % 3 == 0);
    // Three comma-separated components, each kept within 0 to 255: lidar 40 gets 40,24,0, since
    // 280 % 256 is 24.
    attribute("BeamColor", std::to_string(n % 256) + "," + std::to_string((n * 7) % 256) + ",0");
    attribute("VisualizedAlpha", std::to_string(64 + n % 128));
    number("FovAzimuth", 90 + n % 180);
    number("FovElevation", 20 + n % 10);
    attribute("CurrentAttachmentPoint", kPoints[n % 3]);
    number("FoVAzimuthL", 45 + n % 90);
    number("FoVAzimuthR", 45 + n % 90);
    number("FoVElevationB", 10 + n % 5);
    number("FoVElevationT", 10 + n % 5 + 0.5);
    flag("BeamWidthsIncludedInFieldOfView", n % 2 == 1);
    number("BeamCountHor", 100 + n % 900);
    number("BeamCountVert", 16 + n % 48);
    attribute("BeamType", kBeamTypes[n % 4]);
    number("BeamWidth", 0.1 + (n % 10) * 0.01);
    number("BeamHeight", 0.2 + (n % 10) * 0.01);
    number("BeamLength", 150 + n % 100);
    number("PencilBeamAngle", 0.05);
    attribute("ScanPattern", kPatterns[n % 3]);
    attribute("SourceType", n % 2 ? "Multiple" : "Single");
    number("MSourceHorizontalGridSpacing", 250);
    number("MSourceVerticalGridSpacing", 125.5);
    number("AtmAttenuation", 0.0025);
    number("MaxDetectableObjects", 2 + n % 4);
    flag("ReportClosestObjectFirst", false);
    flag("OverrideBeams", n % 7 == 0);
    number("ActualBeamCount", 1000 + n);
    number("CaptureFrequency", 10 + n % 20);
    number("SweepRateScaleFactor", 1 + n % 3);
    attribute("SweepDirectionLine",
              n % 2 ? "Right to Left / Bottom to Top" : "Left to Right / Top to Bottom");
    attribute("SweepDirectionGrid", kGrids[n % 4]);
    attribute("ScanManner", n % 2 ? "BeamWise" : "SliceWise");
    attribute("SensorSweepDirectionOrientation", n % 2 ? "Horizontal" : "Vertical");
    for (const char* axis : {"Azimuth", "Elevation", "Range"}) {
      const std::string prefix = std::string("Drift") + axis;
      // The temporary string behind c_str() lives until the end of the statement, and attribute()
      // has copied the name into the text by then.
      attribute((prefix + "Type").c_str(), kDrifts[n % 3]);
      number((prefix + "GaussianSigma").c_str(), 0.01 * (1 + n % 5));
      number((prefix + "UnidirectionalRate").c_str(), 0.001 * (1 + n % 7));
    }
    const char* const kNoisePairs[][2] = {
        {"NoiseAziIlluType", "NoiseAzimuthIllumination"},
        {"NoiseElevIlluType", "NoiseElevationIllumination"},
        {"NoiseAziReflectType", "NoiseAzimuthReflection"},
        {"NoiseElevReflectType", "NoiseElevationReflection"},
        {"NoiseRangeType", "NoiseRange"},
    };
    int pair = 0;
    for (const auto& names : kNoisePairs) {
      // Type and value of a pair must see the same pair number, so it is raised only in the second
      // call, after its use. Lidar 0 gets Additive with 0.02, then Multiplicative with 0.04, and
      // so on; the fifth pair is back at 0.02.
      attribute(names[0], kNoises[(n + pair) % 2]);
      number(names[1], 0.02 * (1 + (n + pair++) % 4));
    }
    number("NoiseAngularAzimuthResolutionCellSize", 0.1);
    number("NoiseAngularElevationResolutionCellSize", 0.2);
    number("NoiseRangeCellSize", 0.05);
    flag("CoherentSystem", n % 2 == 0);
    flag("ORMPorts", n % 3 != 0);
    flag("ORMFiltered", n % 5 == 0);
    number("AtmosphericTransmittancePerc", 80 + n % 20);
    // Ends the start tag; attributes have to be written before this point, child elements after
    // it.
    text += ">\n";
    text += indent;
    appendf(" <Location x=\"%.2f\" y=\"%.2f\" z=\"%.2f\"/>\n", 1.5 + (n % 10) * 0.1, (n % 3) - 1.0,
            1.8);
    text += indent;
    appendf(" <Orientation roll=\"%.1f\" pitch=\"%.1f\" yaw=\"%.1f\"/>\n", 0.0, -2.0 + n % 5,
            (n * 45) % 360);
    text += indent + "</Sensor>\n";
  }

  void objectTypeSettings() {
    static const char* const kTypes[] = {"Car",      "Truck", "Pedestrian", "Bicycle",
                                         "Building", "Tree",  "Road",       "TrafficSign"};
    text += " <VelorinObjectTypeSettings>\n  <ObjectProperties>\n";
    for (int i = 0; i < kObjectTypeItems; ++i) {
      const char* sensor = i % 3 == 2 ? "RadarSensor" : "LidarSensor";
      // Only the lidar entries are expected in the model: two of every three, 32 of the 48 items.
      if (i % 3 != 2) ++lidarTypeItems;
      text += "   <item><key><SensorObjectTuple SensorType=\"" + std::string(sensor) +
              "\" VelorinObjectType=\"" + kTypes[i % 8] + "\" VelorinObjectTypeId=\"" +
              std::to_string(i) + "\"/></key><value><double>" + std::to_string(10 + i * 1.5) +
              "</double></value></item>\n";
    }
    text += "  </ObjectProperties>\n </VelorinObjectTypeSettings>\n";
  }
};

// The generated file, written once per process into a temporary directory.
struct BenchFile {
  // Has to be declared before path: members are initialized in this order, and path is built from
  // the directory.
  test_support::TempDir directory;
  std::string path;
  size_t bytes = 0;
  int detectables = 0;
  int lidarTypeItems = 0;
  bool valid = false;

  BenchFile() : path(directory.file("Benchmark.kor")) {
    ExperimentWriter writer;
    writer.experiment();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone reads it.
    std::ofstream(path, std::ios::binary) << writer.text;
    bytes = writer.text.size();
    detectables = writer.detectables;
    lidarTypeItems = writer.lidarTypeItems;
    // Guards the shape the constants promise; detectables and lidarTypeItems need no constant, as
    // the model is compared with the counts themselves.
    valid = writer.objects == kWorldObjects && writer.lidars == kLidars;
  }
};

const BenchFile& benchFile() {
  // Made on the first call, not at program start, so a run that filters out the benchmark using it
  // does not pay for it before main() prints the size.
  static const BenchFile file;
  return file;
}

// Reads the file as the loader does: one read loop into a string.
std::string readFile(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // An empty text is not a well-formed document, so a file that cannot be opened makes bareParse
  // return false.
  if (fd < 0) return bytes;
  char buffer[65536];
  for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;) {
    // A read may fill only part of the buffer, so just the bytes it reported are taken.
    bytes.append(buffer, static_cast<size_t>(count));
  }
  ::close(fd);
  return bytes;
}

// libxml2's parse of the file with the loader's options, so that the ratios
// compare like with like; false when it fails.
bool bareParse(const std::string& path) {
  // These have to follow the loader: if its options change and these do not, the two sides no
  // longer do the same parsing work.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
  // Reading counts as part of the parse time, because the import reads the file too.
  const std::string bytes = readFile(path);
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  xmlDocPtr document = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()),
                                         path.c_str(), nullptr, options);
  const bool parsed = document != nullptr;
  benchmark::DoNotOptimize(document);
  // The parser context does not own the finished document, so both are released. This falls within
  // the timed work; a null document from a failed parse is accepted.
  xmlFreeDoc(document);
  xmlFreeParserCtxt(context);
  return parsed;
}

// The import as the plug-in configuration runs it: a fresh importer and payload
// per import. Leaves the payload in `payload`; false when the import fails.
bool import(const std::string& path, std::string& payload) {
  LidarModelKORImporter importer;
  zel::EncodedData encoded;
  const bool imported = importer.loadKORFile(path, &encoded).getCode() == 0;
  // Hands the payload over without copying it. The previous run's payload moves into encoded and
  // is freed with it on return, still within the timed call.
  payload.swap(*encoded.mutablePayload());
  benchmark::DoNotOptimize(payload.data());
  return imported;
}

void BM_ImportAgainstParse(benchmark::State& state) {
  // The first call writes the file, so this has to come before the loop.
  const BenchFile& file = benchFile();
  if (!file.valid) state.SkipWithError("generated experiment has the wrong shape");
  // Does libxml2's global set-up here, so that it does not fall into the first run.
  xmlInitParser();
  std::string payload;
  bool failed = false;
  // The call stands on the left of the || on purpose: with failed first, one failure would skip
  // all later calls, and the timings would measure nothing.
  const auto parseOnce = [&] { failed = !bareParse(file.path) || failed; };
  const auto importOnce = [&] { failed = !import(file.path, payload) || failed; };
  PairedTimes times;
  for (auto _ : state) {
    // Each timed on its third run in a row: how fast either runs depends on what the one before
    // left in the heap, and from the third run on it is what it leaves itself.
    for (int i = 0; i < kUntimedRuns; ++i) parseOnce();
    const double parse = secondsOf(parseOnce);
    for (int i = 0; i < kUntimedRuns; ++i) importOnce();
    // The import goes first and the parse second, as the ratio is import over parse; report()
    // names them in the same order.
    times.add(state, secondsOf(importOnce), parse);
  }
  times.report(state, "import_ms", "parse_ms");
  pb::LidarModel model;
  // failed covers all runs, while the shape is checked on the payload of the last import only,
  // outside the timing. The last lidar must carry the desired accuracy, which appears in the file
  // only in SensorSettings, so this also shows that the settings reach the sensors.
  if (failed || !model.ParseFromString(payload) || model.sensor_size() != kLidars ||
      model.object_size() != file.detectables ||
      model.targetreflectionproperties_size() != file.lidarTypeItems ||
      !model.sensor(kLidars - 1).scannersensor().has_desiredaccuracy()) {
    state.SkipWithError("the import failed or its model has the wrong shape");
  }
}
BENCHMARK(BM_ImportAgainstParse)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.3)
    ->Repetitions(11);

// One actor with `count` attachment points and `count` lidars, lidar i on
// point i, so that each lidar names a point further down the list.
struct OneObjectFile {
  test_support::TempDir directory;
  std::string path;

  explicit OneObjectFile(int count) : path(directory.file("OneObject.kor")) {
    std::string text = "<Experiment><Actors><Actor UniqueId=\"1\">\n<AttachmentPointIds>\n";
    // Point i has the value i, so the id expected for a lidar is simply its own index.
    for (int i = 0; i < count; ++i) {
      const std::string index = std::to_string(i);
      text += "<item><key><AttachmentPoint>Point_" + index +
              "</AttachmentPoint></key><value><int>" + index + "</int></value></item>\n";
    }
    text += "</AttachmentPointIds>\n<Sensors>\n";
    for (int i = 0; i < count; ++i) {
      const std::string index = std::to_string(i);
      // A search from the front of the list would need i + 1 comparisons for lidar i: about 2
      // million in all for 2,000 lidars, but 128 million for 16,000. That factor of 64 is what the
      // growth limit would catch.
      text += "<Sensor type=\"LidarSensor\" UniqueId=\"" + std::to_string(1000 + i) +
              "\" id=\"Lidar_" + index + "\" CurrentAttachmentPoint=\"Point_" + index + "\"/>\n";
    }
    text += "</Sensors>\n</Actor></Actors></Experiment>\n";
    std::ofstream(path, std::ios::binary) << text;
  }
};

const OneObjectFile& oneObjectFile(int count) {
  static std::map<int, std::unique_ptr<OneObjectFile>> files;
  // Inserts a null pointer for a count not seen before, which the next line fills; later
  // repetitions find the file already written. Adding another count leaves earlier references
  // valid, which the benchmark relies on when it holds both paths.
  auto& file = files[count];
  if (!file) file = std::make_unique<OneObjectFile>(count);
  return *file;
}

void BM_ManyLidarsOnOneObject(benchmark::State& state) {
  const std::string& small = oneObjectFile(kSmallLidars).path;
  const std::string& large = oneObjectFile(kLargeLidars).path;
  xmlInitParser();
  std::string smallPayload;
  std::string largePayload;
  bool failed = false;
  const auto importSmall = [&] { failed = !import(small, smallPayload) || failed; };
  const auto importLarge = [&] { failed = !import(large, largePayload) || failed; };
  const auto parseSmall = [&] { failed = !bareParse(small) || failed; };
  const auto parseLarge = [&] { failed = !bareParse(large) || failed; };
  double times[2][2] = {};  // [import, parse][small, large]
  for (auto _ : state) {
    double time = 0;
    // Adds one timed run both to the total of its kind, which spans all iterations, and to the
    // time of this iteration.
    const auto run = [&](double& total, const auto& work) {
      const double once = secondsOf(work);
      total += once;
      time += once;
    };
    // The first of each kind untimed, as above.
    importSmall();
    for (int i = 0; i < kSmallRunsPerLarge; ++i) run(times[0][0], importSmall);
    run(times[0][1], importLarge);
    parseSmall();
    for (int i = 0; i < kSmallRunsPerLarge; ++i) run(times[1][0], parseSmall);
    run(times[1][1], parseLarge);
    state.SetIterationTime(time);
  }
  // Both totals span the same iterations, so their number cancels out. If eight small imports take
  // 80 ms together and the large one 90 ms, the ratio is 90 / 10 = 9.
  const double importRatio = times[0][1] / (times[0][0] / kSmallRunsPerLarge);
  const double parseRatio = times[1][1] / (times[1][0] / kSmallRunsPerLarge);
  state.counters["import_ratio"] = importRatio;
  state.counters["parse_ratio"] = parseRatio;
  // Above 1 when the import grows faster than the parse: ratios of 9 and 8 give 1.125.
  state.counters["import_over_parse"] = importRatio / parseRatio;
  // The pairs hold references, so the payloads are not copied; both strings outlive the loop.
  for (const auto& [count, payload] :
       {std::pair<int, const std::string&>{kSmallLidars, smallPayload},
        {kLargeLidars, largePayload}}) {
    pb::LidarModel model;
    // The last lidar must have found the last point, for example 15,999 of 16,000. A lookup that
    // stopped at the first entry would give 0.
    if (failed || !model.ParseFromString(payload) || model.sensor_size() != count ||
        model.sensor(count - 1).scannersensor().sensorbase().attachmentpointid() != count - 1) {
      state.SkipWithError("the import failed or its model has the wrong shape");
    }
  }
}
BENCHMARK(BM_ManyLidarsOnOneObject)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(0.3)
    ->Repetitions(11);

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  // The names must match the benchmark functions and the counters they set. The two calls without
  // a number below only report their ratios; those with one also set a limit.
  reporter.addCounterRatio("BM_ImportAgainstParse", "ratio", kImportTarget);
  reporter.addCounterRatio("BM_ManyLidarsOnOneObject", "import_ratio", kGrowthTarget);
  reporter.addCounterRatio("BM_ManyLidarsOnOneObject", "parse_ratio");
  reporter.addCounterRatio("BM_ManyLidarsOnOneObject", "import_over_parse");
  const int result = runBenchmarks(argc, argv, &reporter);
  // Calling benchFile() here writes the file if no benchmark has done so, for example when a
  // filter left out the first one.
  std::printf("file: %zu bytes, %d world objects, %d lidars\n", benchFile().bytes, kWorldObjects,
              kLidars);
  return result;
}
