#include "scannersensor/ParseInBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ScannerResults.h"
#include "support/WireBytes.h"

namespace {

using namespace test_support::wire;

// Bytes in the field orders and shapes an encoder does not make, and bytes that do not parse;
// each parsed in blocks of several sizes must give what one ParseFromArray gives.
TEST(ParseInBlocks, GivesWhatOneParseGives) {
  const std::string encoded = test_support::makeResult(4, {2, 0, 3, 1}).SerializeAsString();
  const struct {
    const char* name;
    std::string bytes;
    bool parses;
  } rows[] = {
      {"as encoded", encoded, true},
      {"nothing", "", true},
      {"time first, beams split by the id",
       simulationTime(1.5) + beams({1, 2}) + tag(1, 0) + varint(4) + beams({3}), true},
      {"time twice, merged",
       simulationTime(1.5) + beams({2}) +
           delimited(pb::ScannerSensorResult::kSimulationTimeFieldNumber, ""),
       true},
      {"unknown fields of every wire type, a group among them",
       tag(20, 0) + varint(300) + beams({2}) + tag(21, 1) + std::string(8, '\x7f') + tag(22, 5) +
           std::string(4, '\x01') + delimited(23, "abc") + tag(24, 3) + tag(1, 0) + varint(9) +
           tag(24, 4) + beams({1}),
       true},
      {"cut inside a beam", encoded.substr(0, encoded.size() / 2), false},
      {"a broken varint", beams({2}) + tag(1, 0) + std::string(11, '\xff'), false},
      {"an end-group tag at the top", beams({1}) + tag(5, 4), false},
      {"a zero tag", beams({1}) + std::string(1, '\0') + beams({1}), false},
      {"a length past the end", beams({1}) + tag(3, 2) + varint(50) + "short", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    pb::ScannerSensorResult whole;
    const bool wholeParses =
        whole.ParseFromArray(row.bytes.data(), static_cast<int>(row.bytes.size()));
    ASSERT_EQ(wholeParses, row.parses);
    for (int blockBytes : {1, 7, 64, 1 << 20}) {
      SCOPED_TRACE(blockBytes);
      pb::ScannerSensorResult blocks = test_support::makeResult(9, {5});  // left from before
      int mostCompleteSeen = 0;
      const bool parses = scannersensor::parseInBlocks(row.bytes, blocks, blockBytes, [&] {
        // Every beam but the last is complete whenever the parser asks for more.
        if (::testing::Test::HasFailure()) return;  // one report, not one per block
        for (int beam = 0; beam + 1 < blocks.beamresult_size() && wholeParses; ++beam) {
          ASSERT_EQ(blocks.beamresult(beam).SerializeAsString(),
                    whole.beamresult(beam).SerializeAsString())
              << "beam " << beam;
          mostCompleteSeen = std::max(mostCompleteSeen, beam + 1);
        }
      });
      EXPECT_EQ(parses, wholeParses);
      if (parses) {
        EXPECT_EQ(blocks.SerializeAsString(), whole.SerializeAsString());
      }
      // Small blocks let the caller see complete beams while the parse goes on.
      if (wholeParses && blockBytes == 64 && whole.beamresult_size() > 2) {
        EXPECT_GT(mostCompleteSeen, 0);
      }
    }
  }
}

}  // namespace
