/*
 * Turns the XML elements of an experiment into detection entries and scanner settings held in
 * protobuf messages. World objects are walked recursively, and each one has its detection
 * information and its sensors imported before the objects nested in it. Scanner settings are read
 * attribute by attribute, and later steps look at fields that earlier ones stored: the sensor base
 * feeds the field of view, the scan pattern selects the sweep direction attribute, the source type
 * decides the spacings, and a noise type decides the unit of its sigma. Those steps must therefore
 * keep their order. A missing attribute generally leaves its field as it was.
 */
#include "scannersensor/ScannerSensorModelKORImporter.h"

#include <string>

#include "sensorbase/XmlAttributeReaders.h"

using sensorbase::degreesToRadians;
using XmlUtils::xmlGetFirstChildNode;
using XmlUtils::xmlGetNextSimilarNode;
using XmlUtils::xmlGetProp;

namespace {

// The text of an attribute; false when it is missing.
bool readText(xmlNode* node, const char* name, std::string* text) {
  // Callers reuse one string for many attributes, so it is emptied first and the text of an
  // earlier attribute cannot carry over.
  text->clear();
  return xmlGetProp(node, name, text);
}

// Reads the scan pattern from target, so that must be stored before the call. Line and array
// patterns use different attributes; with a matrix or unknown pattern both invert flags stay
// untouched.
void importSweepDirection(xmlNode* sensor, pb::ScannerSensor* target) {
  std::string text;
  if (target->scanpattern() == pb::ScannerSensor::scanPatternLine) {
    if (!readText(sensor, "SweepDirectionLine", &text)) return;
    // A line has a single direction, so one text drives both flags. Only this exact wording
    // inverts; any other text that is present sets both flags to false.
    const bool inverted = text == "Right to Left / Bottom to Top";
    target->set_inverthorizontalscandirection(inverted);
    target->set_invertverticalscandirection(inverted);
  } else if (target->scanpattern() == pb::ScannerSensor::scanPatternArray) {
    if (!readText(sensor, "SweepDirectionGrid", &text)) return;
    struct Direction {
      const char* text;
      bool invertHorizontal;
      bool invertVertical;
    };
    // An array is swept along two axes, so each corner-to-corner text gives two independent flags:
    // "BottomLeft to TopRight" keeps the horizontal direction and inverts the vertical one. Unlike
    // the line case, a text that is not in the table changes neither flag.
    static const Direction kDirections[] = {
        {"TopLeft to BottomRight", false, false},
        {"BottomLeft to TopRight", false, true},
        {"TopRight to BottomLeft", true, false},
        {"BottomRight to TopLeft", true, true},
    };
    for (const Direction& direction : kDirections) {
      if (text == direction.text) {
        target->set_inverthorizontalscandirection(direction.invertHorizontal);
        target->set_invertverticalscandirection(direction.invertVertical);
        return;
      }
    }
  }
}

}  // namespace

ScannerSensorModelKORImporter::ScannerSensorModelKORImporter() = default;
ScannerSensorModelKORImporter::~ScannerSensorModelKORImporter() = default;

void ScannerSensorModelKORImporter::endExperimentImport(xmlNode* root) {
  if (xmlNode* settings = xmlGetFirstChildNode(root, "VelorinObjectTypeSettings")) {
    importObjectTypeSettings(settings);
  }
}

// Does nothing by default, so a subclass overrides it only when its sensor kind has such settings.
// endExperimentImport calls it at most once per root, and not at all when the element is absent.
void ScannerSensorModelKORImporter::importObjectTypeSettings(xmlNode*) {}

void ScannerSensorModelKORImporter::importWorldObject(xmlNode* object) {
  importSensorDetectable(object);
  importObjectSensors(object);
  // Recursion depth is bounded by the parser's element depth limit.
  xmlNode* placements = xmlGetFirstChildNode(object, "LinePlacements");
  // An object without "LinePlacements" gives a null parent here, so the loop relies on the child
  // lookup returning null for it. The same holds for "DirtSpots" below.
  for (xmlNode* placement = xmlGetFirstChildNode(placements, "LinePlacementBase");
       placement != nullptr; placement = xmlGetNextSimilarNode(placement)) {
    // The call is virtual, so a subclass that overrides importWorldObject also handles the nested
    // objects.
    importWorldObject(placement);
  }
  xmlNode* dirtSpots = xmlGetFirstChildNode(object, "DirtSpots");
  // An XML name cannot contain a space, so the element name carries it in encoded form: _x0020_ is
  // the character with hexadecimal code 20.
  for (xmlNode* spot = xmlGetFirstChildNode(dirtSpots, "Dirt_x0020_Spots"); spot != nullptr;
       spot = xmlGetNextSimilarNode(spot)) {
    importWorldObject(spot);
  }
}

// Both checks come before addSensorDetectable, because that call already appends to the model: an
// object without an id or without detection information must not leave an empty entry behind.
pb::SensorDetectable* ScannerSensorModelKORImporter::importSensorDetectable(xmlNode* object) {
  int id = 0;
  if (!xmlGetProp(object, "UniqueId", &id)) return nullptr;
  xmlNode* info = xmlGetFirstChildNode(xmlGetFirstChildNode(object, "SensorInfo"), "RAVSensorInfo");
  if (info == nullptr) return nullptr;

  pb::SensorDetectable* detectable = addSensorDetectable();
  detectable->set_objectuniqueid(id);
  std::string text;
  // The default model, when there is one, comes first under a fixed technology name; the
  // user-specified models follow in document order.
  if (readText(info, "DefaultORMFile", &text)) {
    pb::SensorDetectable_ORM* model = detectable->add_responsemodel();
    model->set_technology("DefaultORMTechnology");
    model->set_filename(text);
  }
  xmlNode* userModels = xmlGetFirstChildNode(info, "UserSpecifiedModels");
  for (xmlNode* file = xmlGetFirstChildNode(userModels, "ORMFile"); file != nullptr;
       file = xmlGetNextSimilarNode(file)) {
    // The entry is added before its attributes are read, so each "ORMFile" element yields one,
    // even if it has neither a technology nor a file name.
    pb::SensorDetectable_ORM* model = detectable->add_responsemodel();
    if (readText(file, "TechnologyFilter", &text)) model->set_technology(text);
    if (readText(file, "File", &text)) model->set_filename(text);
  }
  return detectable;
}

// The comparison is exact and case-sensitive, so "cone" ends up as beamTypeUnknown. The importer
// calls this only when the attribute exists; a missing "BeamType" therefore keeps the type already
// stored instead of making it unknown.
void ScannerSensorModelKORImporter::parseBeamType(const std::string& text,
                                                  pb::ScannerSensor_BeamInfo* beam) {
  if (text == "Pyramid") {
    beam->set_type(pb::ScannerSensor::beamTypePyramid);
  } else if (text == "Cone") {
    beam->set_type(pb::ScannerSensor::beamTypeCone);
  } else if (text == "Elliptical_Cone") {
    beam->set_type(pb::ScannerSensor::beamTypeEllipticalCone);
  } else if (text == "Pencil") {
    beam->set_type(pb::ScannerSensor::beamTypePencil);
  } else {
    beam->set_type(pb::ScannerSensor::beamTypeUnknown);
  }
}

void ScannerSensorModelKORImporter::importScannerSensor(xmlNode* sensor,
                                                        pb::ScannerSensor* target) {
  int integer = 0;
  double number = 0;
  bool flag = false;
  std::string text;

  // Has to run first, since the field of view below falls back on the angles it stores.
  importSensorBase(sensor, target->mutable_sensorbase());

  // Each half of the field of view falls back to half the sensor base's angle.
  const pb::SensorBase& base = target->sensorbase();
  pb::ScannerSensor_FieldOfView* fieldOfView = target->mutable_fieldofview();
  // The attribute is in degrees and gets converted, while the base angle is already in radians and
  // is only halved. Each side decides for itself: with "FoVAzimuthL" at 30, no "FoVAzimuthR" and a
  // base azimuth of 1.0, the left half is about 0.5236 and the right half 0.5.
  auto half = [&](const char* attribute, double whole) {
    return xmlGetProp(sensor, attribute, &number) ? degreesToRadians(number) : whole * 0.5;
  };
  fieldOfView->set_fovazimuthl(half("FoVAzimuthL", base.fovazimuth()));
  fieldOfView->set_fovazimuthr(half("FoVAzimuthR", base.fovazimuth()));
  fieldOfView->set_fovelevationb(half("FoVElevationB", base.fovelevation()));
  fieldOfView->set_fovelevationt(half("FoVElevationT", base.fovelevation()));

  if (xmlGetProp(sensor, "BeamWidthsIncludedInFieldOfView", &flag)) {
    target->set_beamwidthsincludedinfieldofview(flag);
  }
  if (xmlGetProp(sensor, "BeamCountHor", &integer)) target->set_beamcounthorizontal(integer);
  if (xmlGetProp(sensor, "BeamCountVert", &integer)) target->set_beamcountvertical(integer);
  // The default beam info is created only inside the branches that have something to store, so a
  // sensor without any beam attribute does not gain an empty one here.
  if (readText(sensor, "BeamType", &text)) parseBeamType(text, target->mutable_defaultbeaminfo());
  if (xmlGetProp(sensor, "BeamWidth", &number)) {
    target->mutable_defaultbeaminfo()->set_width(degreesToRadians(number));
  }
  if (xmlGetProp(sensor, "BeamHeight", &number)) {
    target->mutable_defaultbeaminfo()->set_height(degreesToRadians(number));
  }
  if (xmlGetProp(sensor, "BeamLength", &number)) {
    target->mutable_defaultbeaminfo()->set_range(number);
  }
  if (xmlGetProp(sensor, "PencilBeamAngle", &number)) {
    target->set_pencilbeamangle(degreesToRadians(number));
  }
  // Text that is not recognised overwrites the pattern with unknown. The source type, scan manner
  // and scan direction further down differ: they keep their stored value in that case.
  if (readText(sensor, "ScanPattern", &text)) {
    if (text == "LineMode") {
      target->set_scanpattern(pb::ScannerSensor::scanPatternLine);
    } else if (text == "ArrayMode") {
      target->set_scanpattern(pb::ScannerSensor::scanPatternArray);
    } else if (text == "MatrixMode") {
      target->set_scanpattern(pb::ScannerSensor::scanPatternMatrix);
    } else {
      target->set_scanpattern(pb::ScannerSensor::scanPatternUnknown);
    }
  }
  if (readText(sensor, "SourceType", &text)) {
    if (text == "Single") target->set_multiplesources(false);
    if (text == "Multiple") target->set_multiplesources(true);
  }
  // Spacings are millimetres; they only mean something with multiple sources.
  if (xmlGetProp(sensor, "MSourceHorizontalGridSpacing", &number)) {
    // With multiple sources 25 becomes 0.025; with a single source the result is 0, whatever the
    // attribute says. The flag tested is the one stored from "SourceType" just above, or the value
    // target already had when that attribute is missing.
    target->set_horizontalsourcespacing(target->multiplesources() ? number / 1000 : 0);
  }
  if (xmlGetProp(sensor, "MSourceVerticalGridSpacing", &number)) {
    target->set_verticalsourcespacing(target->multiplesources() ? number / 1000 : 0);
  }
  if (xmlGetProp(sensor, "AtmAttenuation", &number)) target->set_atmattenuation(number);
  if (xmlGetProp(sensor, "MaxDetectableObjects", &integer)) {
    target->set_maxdetectableobjects(integer);
  }
  if (xmlGetProp(sensor, "ReportClosestObjectFirst", &flag)) {
    target->set_reportclosestobjectfirst(flag);
  }
  if (xmlGetProp(sensor, "OverrideBeams", &flag)) target->set_overridebeams(flag);
  if (xmlGetProp(sensor, "ActualBeamCount", &integer)) target->set_actualbeamcount(integer);
  if (xmlGetProp(sensor, "CaptureFrequency", &number)) target->set_capturefrequency(number);
  if (xmlGetProp(sensor, "SweepRateScaleFactor", &integer)) {
    target->set_sweepratescalefactor(integer);
  }
  // Must follow the "ScanPattern" step, which decides which attribute is read, and precede the
  // override check below, which may reset the flags set here.
  importSweepDirection(sensor, target);
  if (readText(sensor, "ScanManner", &text)) {
    if (text == "BeamWise") target->set_scanmanner(pb::ScannerSensor::scanMannerBeamWise);
    if (text == "SliceWise") target->set_scanmanner(pb::ScannerSensor::scanMannerArrayWise);
  }
  if (readText(sensor, "SensorSweepDirectionOrientation", &text)) {
    if (text == "Horizontal") target->set_scandirection(pb::ScannerSensor::scanDirectionHorizontal);
    if (text == "Vertical") target->set_scandirection(pb::ScannerSensor::scanDirectionVertical);
  }
  // Overridden beams are never swept in reverse.
  if (target->overridebeams()) {
    // Placed after importSweepDirection so that it wins over any direction read from the file.
    target->set_inverthorizontalscandirection(false);
    target->set_invertverticalscandirection(false);
  }

  // The last argument says whether the values are angles: azimuth and elevation drift are
  // converted from degrees, range drift is stored as read.
  importDriftInfo(sensor, "Azimuth", target->mutable_driftazimuth(), true);
  importDriftInfo(sensor, "Elevation", target->mutable_driftelevation(), true);
  importDriftInfo(sensor, "Range", target->mutable_driftrange(), false);

  // Both attribute names are spelled out because the type uses abbreviations that the value does
  // not, so neither can be derived from the other.
  importNoiseInfo(sensor, "NoiseAziIlluType", "NoiseAzimuthIllumination",
                  target->mutable_noiseazimuthillumination(), true);
  importNoiseInfo(sensor, "NoiseElevIlluType", "NoiseElevationIllumination",
                  target->mutable_noiseelevationillumination(), true);
  importNoiseInfo(sensor, "NoiseAziReflectType", "NoiseAzimuthReflection",
                  target->mutable_noiseazimuthreflection(), true);
  importNoiseInfo(sensor, "NoiseElevReflectType", "NoiseElevationReflection",
                  target->mutable_noiseelevationreflection(), true);
  importNoiseInfo(sensor, "NoiseRangeType", "NoiseRange", target->mutable_noiserangereflection(),
                  false);

  // The two angular cell sizes are degrees in the file; the range cell size after them is stored
  // unconverted.
  if (xmlGetProp(sensor, "NoiseAngularAzimuthResolutionCellSize", &number)) {
    target->set_angularcellsizeazimuth(degreesToRadians(number));
  }
  if (xmlGetProp(sensor, "NoiseAngularElevationResolutionCellSize", &number)) {
    target->set_angularcellsizeelevation(degreesToRadians(number));
  }
  if (xmlGetProp(sensor, "NoiseRangeCellSize", &number)) target->set_cellsizerange(number);
  if (xmlGetProp(sensor, "CoherentSystem", &flag)) target->set_computedopplervelocity(flag);
  // One attribute switches two outputs, so incidence angle and energy flux cannot be set
  // separately from the file.
  if (xmlGetProp(sensor, "ORMPorts", &flag)) {
    target->set_computeincidenceangle(flag);
    target->set_computeenergyflux(flag);
  }
  if (xmlGetProp(sensor, "ORMFiltered", &flag)) target->set_ormfiltered(flag);
}

// The names are built from the axis: "Azimuth" reads "DriftAzimuthType",
// "DriftAzimuthGaussianSigma" and "DriftAzimuthUnidirectionalRate". Unrecognised type text keeps
// the stored type.
void ScannerSensorModelKORImporter::importDriftInfo(xmlNode* sensor, const char* axis,
                                                    pb::DriftInfo* target, bool convert) {
  const std::string prefix = std::string("Drift") + axis;
  std::string text;
  if (readText(sensor, (prefix + "Type").c_str(), &text)) {
    if (text == "None") target->set_type(pb::driftTypeNone);
    if (text == "Gaussian") target->set_type(pb::driftTypeGaussian);
    if (text == "Unidirectional") target->set_type(pb::driftTypeUnidirectional);
  }
  double number = 0;
  // Sigma and rate are stored whenever their attributes exist, whichever drift type was read.
  if (xmlGetProp(sensor, (prefix + "GaussianSigma").c_str(), &number)) {
    target->set_sigma(convert ? degreesToRadians(number) : number);
  }
  if (xmlGetProp(sensor, (prefix + "UnidirectionalRate").c_str(), &number)) {
    target->set_driftrate(convert ? degreesToRadians(number) : number);
  }
}

// The type is read before the value because it decides the value's unit. When the type attribute
// is missing or unrecognised, the type already in target decides.
void ScannerSensorModelKORImporter::importNoiseInfo(xmlNode* sensor, const char* typeAttribute,
                                                    const char* valueAttribute,
                                                    pb::ScannerSensor_NoiseInfo* target,
                                                    bool convert) {
  std::string text;
  if (readText(sensor, typeAttribute, &text)) {
    if (text == "Additive") target->set_type(pb::ScannerSensor_NoiseInfo::noiseTypeAdditive);
    if (text == "Multiplicative") {
      target->set_type(pb::ScannerSensor_NoiseInfo::noiseTypeMultiplicative);
    }
  }
  double number = 0;
  if (xmlGetProp(sensor, valueAttribute, &number)) {
    // Additive angular noise is degrees; multiplicative noise is a factor.
    const bool additive = target->type() == pb::ScannerSensor_NoiseInfo::noiseTypeAdditive;
    // With convert set, an additive 0.5 is stored as about 0.00873 radians, while a multiplicative
    // 0.5 stays 0.5.
    target->set_sigma(convert && additive ? degreesToRadians(number) : number);
  }
}
