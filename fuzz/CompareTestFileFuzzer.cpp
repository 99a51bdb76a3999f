// The compare-test file, two ways:
// - the input's file part loaded in compare and in replay mode, both driven by
//   the same calls: where replay hands back a recorded value, compare must hand
//   back that value too, and where replay has none, compare the value given;
// - the calls recorded into a new file, which replay must then read back
//   value for value.
//
// Input: the file part, a NUL byte, then calls of one byte each: bits 0-1 pick
// the call (0, 1: a value, compared unless bit 2 is set; 2: a step; 3: finish).
// A step takes a signed byte as its time stamp; a value a name byte (one of a
// few names, or 0xFF: a text that follows) and eight bytes of double.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ovix/CompareTestFileIO.h"
#include "ovix/CompareTestReport.h"

namespace {

using ovix::CompareTestFileIO;

const char* const kNames[] = {"Out[0].Range", "Out[0].Theta", "Out[1].Range", "a", "step", ""};

struct Call {
  enum Kind { kValue, kStep, kFinish } kind = kValue;
  std::int64_t timeStamp = 0;
  std::string name;
  double value = 0;
  bool compare = true;
};

std::vector<Call> callsOf(fuzzsupport::ByteReader& input) {
  std::vector<Call> calls;
  while (!input.empty()) {
    Call call;
    call.kind = Call::kValue;
    const std::uint8_t kind = input.byte();
    switch (kind & 3) {
      case 2:
        call.kind = Call::kStep;
        call.timeStamp = static_cast<std::int8_t>(input.byte());
        break;
      case 3:
        call.kind = Call::kFinish;
        break;
      default: {
        const std::uint8_t name = input.byte();
        call.name = name == 0xFF ? input.text(40) : kNames[name % std::size(kNames)];
        call.value = input.value<double>();
        call.compare = (kind & 4) == 0;
      }
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

bool same(double first, double second) {
  return std::memcmp(&first, &second, sizeof first) == 0 ||
         (std::isnan(first) && std::isnan(second));
}

// One call on a file; the value handed back, or nothing when the call failed.
std::optional<double> apply(CompareTestFileIO& file, const Call& call) {
  try {
    switch (call.kind) {
      case Call::kStep:
        file.handleTimeStamp(call.timeStamp);
        return 0.0;
      case Call::kFinish:
        file.finish();
        return 0.0;
      case Call::kValue:
        return file.handleTestDataFileValue(call.value, call.name, call.compare, 0.0, 0.0);
    }
  } catch (const std::logic_error&) {
    // A call out of order, a time stamp or name given twice, a name refused.
  } catch (const std::runtime_error&) {
    // Replay: nothing recorded under the name.
  }
  return std::nullopt;
}

template <class Open>
std::unique_ptr<CompareTestFileIO> openOrNull(Open open) {
  try {
    return open();
  } catch (const std::runtime_error&) {
    return nullptr;  // a malformed file
  }
}

void compareAgainstReplay(const std::string& path, const std::vector<Call>& calls) {
  replay::CompareTestReport report;
  auto compare = openOrNull([&] {
    return std::make_unique<CompareTestFileIO>(path, CompareTestFileIO::Mode::kCompare, &report);
  });
  auto replaying = openOrNull(
      [&] { return std::make_unique<CompareTestFileIO>(path, CompareTestFileIO::Mode::kReplay); });
  FUZZ_CHECK((compare == nullptr) == (replaying == nullptr), "the modes disagree on the file");
  if (compare == nullptr) return;
  bool finished = false;
  for (const Call& call : calls) {
    const std::optional<double> compared = apply(*compare, call);
    const std::optional<double> replayed = apply(*replaying, call);
    if (call.kind != Call::kValue) {
      FUZZ_CHECK(compared.has_value() == replayed.has_value(), "the modes disagree on a call");
      finished = finished || call.kind == Call::kFinish;
      continue;
    }
    if (replayed) {
      FUZZ_CHECK(compared && same(*compared, *replayed), "compare hands back another value");
    } else if (compared) {
      FUZZ_CHECK(same(*compared, call.value), "compare invents a value: " + call.name);
    }
  }
  if (!finished) compare->finish();
}

void recordAndReplay(const std::string& path, const std::vector<Call>& calls) {
  // What the recording took: its steps, each with the values handed over.
  std::vector<std::pair<std::int64_t, std::vector<std::pair<std::string, double>>>> taken;
  {
    CompareTestFileIO recording(path, CompareTestFileIO::Mode::kRecord);
    for (const Call& call : calls) {
      const std::optional<double> result = apply(recording, call);
      if (!result) continue;
      if (call.kind == Call::kStep) taken.push_back({call.timeStamp, {}});
      if (call.kind == Call::kValue) taken.back().second.emplace_back(call.name, call.value);
      if (call.kind == Call::kFinish) break;
    }
    recording.finish();
  }
  CompareTestFileIO replaying(path, CompareTestFileIO::Mode::kReplay);
  for (const auto& [timeStamp, values] : taken) {
    FUZZ_CHECK(replaying.handleTimeStamp(timeStamp), "recorded step not found");
    for (const auto& [name, value] : values) {
      const double read = replaying.handleTestDataFileValue(0.0, name, false, 0.0, 0.0);
      FUZZ_CHECK(same(read, value), "value '" + name + "' read back as another");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchFile loaded("compare-loaded.txt");
  static const fuzzsupport::ScratchFile recorded("compare-recorded.txt");
  const auto* end =
      size == 0 ? nullptr : static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t fileSize = end == nullptr ? size : static_cast<std::size_t>(end - data);
  loaded.write(data, fileSize);
  fuzzsupport::ByteReader input(data + fileSize, size - fileSize);
  input.byte();  // the NUL
  const std::vector<Call> calls = callsOf(input);

  compareAgainstReplay(loaded.path(), calls);
  recordAndReplay(recorded.path(), calls);
  return 0;
}
