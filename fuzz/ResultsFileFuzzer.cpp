// A results file of lidar-host, in the form the input's first byte picks (text or binary),
// read step by step as a run reads it: the check pass a run makes before any output, then the
// steps again. The text form is split into its top-level steps by a hand-written scanner, so the
// steps it gives must be those of protobuf's parse of the whole text; and whatever the reader
// accepts, written in the other form and read back, gives the same steps.
#include <google/protobuf/text_format.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ResultsFile.h"
#include "ResultsFileWriter.h"

namespace {

using lidarhost::ResultsFile;

// A step as the reader gives it: its time and its results' encodings.
struct PlainStep {
  std::int64_t time;
  std::vector<std::string> results;
  bool operator==(const PlainStep& other) const {
    return time == other.time && results == other.results;
  }
};

// Every step of the file, or an error text when the reader refuses it.
std::vector<PlainStep> readAll(ResultsFile& file, std::string* error) {
  std::vector<PlainStep> steps;
  ResultsFile::Step step;
  try {
    while (file.next(&step)) {
      PlainStep plain{step.time, {}};
      for (const ResultsFile::Result& result : step.results) {
        FUZZ_CHECK(result.encoding != nullptr, "a result without its encoding");
        FUZZ_CHECK(*result.encoding == result.message.SerializeAsString(),
                   "a result's encoding is not that of its message");
        plain.results.push_back(*result.encoding);
      }
      steps.push_back(std::move(plain));
    }
  } catch (const std::runtime_error& e) {
    *error = e.what();
    FUZZ_CHECK(!error->empty(), "an error without a text");
  }
  return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool silenced = fuzzsupport::silenceProtobufLog();
  (void)silenced;
  if (size == 0) return 0;
  const bool binary = (data[0] & 1) != 0;
  const std::uint8_t* body = data + 1;
  const std::size_t length = size - 1;
  static const fuzzsupport::ScratchFile text("results.txtpb");
  static const fuzzsupport::ScratchFile bytes("results.binpb");
  static const fuzzsupport::ScratchFile other("results-other.binpb");
  static const fuzzsupport::ScratchFile otherText("results-other.txtpb");
  const fuzzsupport::ScratchFile& input = binary ? bytes : text;
  input.write(body, length);

  ResultsFile file(input.path());
  std::string error;
  const std::vector<PlainStep> steps = readAll(file, &error);

  if (!binary && error.empty()) {
    // The scanner's pieces are the whole text's steps.
    lidarhost::schema::ResultsFile whole;
    const std::string all(reinterpret_cast<const char*>(body), length);
    FUZZ_CHECK(google::protobuf::TextFormat::ParseFromString(all, &whole),
               "the reader took text that does not parse as a whole");
    FUZZ_CHECK(static_cast<std::size_t>(whole.step_size()) == steps.size(),
               "the reader found another number of steps than the whole text holds");
    for (int s = 0; s < whole.step_size(); ++s) {
      FUZZ_CHECK(whole.step(s).time() == steps[s].time, "a step's time differs");
      FUZZ_CHECK(static_cast<std::size_t>(whole.step(s).result_size()) == steps[s].results.size(),
                 "a step's results differ");
    }
  }

  // The check pass reads the same steps and ends the file after them.
  std::set<std::int32_t> sensors;
  for (std::int32_t id = -2; id <= 20; ++id) sensors.insert(id);
  file.rewind();
  try {
    const std::vector<std::int64_t> times = file.check(sensors, 0);
    FUZZ_CHECK(error.empty(), "check accepted a file that reading refused: " + error);
    std::string again;
    const std::vector<PlainStep> checked = readAll(file, &again);
    FUZZ_CHECK(again.empty(), "the checked steps did not read again: " + again);
    FUZZ_CHECK(checked.size() == times.size(), "check counted other steps than it kept");
    for (std::size_t s = 0; s < checked.size(); ++s) {
      FUZZ_CHECK(checked[s] == steps[s], "a checked step differs from the one read");
    }
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    FUZZ_CHECK(!message.empty(), "an error without a text");
  }
  if (!error.empty()) return 0;

  // Written in the other form and read back: the same steps.
  const fuzzsupport::ScratchFile& converted = binary ? otherText : other;
  try {
    ResultsFile source(input.path());
    lidarhost::ResultsFileWriter writer(converted.path());
    ResultsFile::Step step;
    while (source.next(&step)) writer.write(step);
    writer.commit();
  } catch (const std::runtime_error& e) {
    // Only a binary file's fields the schema does not know keep it from the text form.
    const std::string message = e.what();
    FUZZ_CHECK(binary && message.find("does not know") != std::string::npos,
               "conversion failed: " + message);
    return 0;
  }
  ResultsFile back(converted.path());
  std::string backError;
  const std::vector<PlainStep> roundTrip = readAll(back, &backError);
  FUZZ_CHECK(backError.empty(), "a converted file does not read back: " + backError);
  FUZZ_CHECK(roundTrip.size() == steps.size(), "a converted file reads back other steps");
  for (std::size_t s = 0; s < steps.size(); ++s) {
    FUZZ_CHECK(roundTrip[s].time == steps[s].time, "a converted step has another time");
    FUZZ_CHECK(roundTrip[s].results.size() == steps[s].results.size(),
               "a converted step has other results");
  }
  // Text to binary keeps each result's encoding exactly (the binary form holds the encodings).
  // The way back through text may not: a NaN's payload has no text.
  if (!binary) FUZZ_CHECK(roundTrip == steps, "a converted result reads back otherwise");
  return 0;
}
