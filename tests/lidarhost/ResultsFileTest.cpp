/*
 * Checks the reader and writer of results files in protobuf's text form (.txtpb) and binary form
 * (.binpb), and the escaping of names for test data files. Tests write their input into a
 * temporary directory, read it back step by step, and compare the steps or the exact error text
 * with fixed expectations and, in several tests, with what protobuf itself makes of the same
 * input. A conversion passes each step from ResultsFile::next to ResultsFileWriter::write, and the
 * destination changes only at commit. Bad input surfaces as a std::runtime_error that starts with
 * the path and the place, which the helpers turn into plain strings.
 */
#include "ResultsFile.h"

#include <gmock/gmock.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostRun.h"
#include "ResultsFileWriter.h"
#include "lidarhost.pb.h"
#include "scannersensor.pb.h"
#include "support/ScannerResults.h"
#include "support/TempDir.h"

namespace {

using testing::HasSubstr;

// The ending of `name` matters: the reader takes .binpb as the binary form, so binary input must
// not use the default name. An existing file of that name is replaced.
std::string writeFile(const test_support::TempDir& directory, const std::string& text,
                      const std::string& name = "results.txtpb") {
  const std::string path = directory.file(name);
  // Binary mode and a std::string keep newlines and NUL bytes as given. The temporary stream
  // closes at the end of this statement, so the bytes are in the file before a test opens it.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Returns the exact bytes, for byte-for-byte comparisons. A file that can't be opened gives "",
// the same as an empty one.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Reads to the end, and lets errors of opening or reading pass to the caller. The steps outlive
// the ResultsFile they came from, so nothing in them may depend on it still being open.
std::vector<lidarhost::ResultsFile::Step> readAll(const std::string& path) {
  lidarhost::ResultsFile file(path);
  std::vector<lidarhost::ResultsFile::Step> steps;
  // The moved-from step goes back into next(), so this relies on next() setting the whole step
  // anew and leaving nothing over from the one before.
  for (lidarhost::ResultsFile::Step step; file.next(&step);) steps.push_back(std::move(step));
  return steps;
}

// The error of reading every step of `path`, or "" when there is none.
std::string readError(const std::string& path) {
  // Opening and reading both happen inside readAll, so an error of either is caught. An exception
  // of another type passes through and fails the test.
  try {
    readAll(path);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

// Copies the steps one at a time; the endings of the two names choose the forms. An exception from
// next() or write() skips commit(), so a failed conversion leaves no new destination. Returning
// `to` lets a call stand as the argument of another.
std::string convert(const std::string& from, const std::string& to) {
  lidarhost::ResultsFile in(from);
  lidarhost::ResultsFileWriter out(to);
  for (lidarhost::ResultsFile::Step step; in.next(&step);) out.write(step);
  out.commit();
  return to;
}

// Compares what a step holds but not `where`, which differs between files. A failed ASSERT leaves
// only this function, and the calling test goes on.
void expectSameSteps(const std::vector<lidarhost::ResultsFile::Step>& actual,
                     const std::vector<lidarhost::ResultsFile::Step>& expected) {
  // The loops index both vectors with one counter, so unequal sizes have to stop here, before an
  // access past the end.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t s = 0; s < actual.size(); ++s) {
    SCOPED_TRACE("step " + std::to_string(s));
    EXPECT_EQ(actual[s].time, expected[s].time);
    ASSERT_EQ(actual[s].results.size(), expected[s].results.size());
    for (std::size_t r = 0; r < actual[s].results.size(); ++r) {
      EXPECT_EQ(actual[s].results[r].uniqueId, expected[s].results[r].uniqueId);
      EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(
          actual[s].results[r].message, expected[s].results[r].message));
      // The encoding is held by pointer, so it is checked before it is dereferenced. It must equal
      // a fresh serialization of the message, or the two views of one result would disagree.
      ASSERT_NE(actual[s].results[r].encoding, nullptr);
      EXPECT_EQ(*actual[s].results[r].encoding, actual[s].results[r].message.SerializeAsString());
    }
  }
}

// Steps as a person writes them: comments, brackets and '#' inside strings, two steps on one
// line after a tab, a separator, the list form.
const char* const kEditedText =
    "# results { of a test\n"
    "step { time: 0 result { uniqueID: 11 name: \"a } # b\" beamResult { beamID: 3 "
    "objectResult { range: 9.5 } } } }\n"
    "step { time: 100 };\n"
    "\tstep < time: 200 result { uniqueID: 12 } result { uniqueID: 11 } > step { time: 300 }\n"
    "step: [ { time: 400 }, { time: 500 result { uniqueID: 12 name: '\\'}' } } ]\n";

// Uses protobuf's own parse as the reference for splitting the text into steps, then checks the
// recorded positions by hand, as the parsed message doesn't hold them.
TEST(ResultsFile, ReadsStepByStepWhereEachResultIs) {
  test_support::TempDir directory;
  const std::string path = writeFile(directory, kEditedText);
  const std::vector<lidarhost::ResultsFile::Step> steps = readAll(path);

  // The same as protobuf's parse of the whole file.
  lidarhost::schema::ResultsFile whole;
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(kEditedText, &whole));
  ASSERT_EQ(steps.size(), static_cast<std::size_t>(whole.step_size()));
  for (int s = 0; s < whole.step_size(); ++s) {
    SCOPED_TRACE("step " + std::to_string(s));
    EXPECT_EQ(steps[s].time, whole.step(s).time());
    ASSERT_EQ(steps[s].results.size(), static_cast<std::size_t>(whole.step(s).result_size()));
    for (int r = 0; r < whole.step(s).result_size(); ++r) {
      const lidarhost::ResultsFile::Result& result = steps[s].results[r];
      EXPECT_EQ(result.uniqueId, whole.step(s).result(r).uniqueid());
      EXPECT_EQ(result.message.SerializeAsString(), whole.step(s).result(r).SerializeAsString());
      ASSERT_NE(result.encoding, nullptr);
      EXPECT_EQ(*result.encoding, result.message.SerializeAsString());
    }
  }
  // Lines and columns count from 1, and `where` points at the field name: "step { time: 0 " is 15
  // characters, so `result` starts at column 16.
  EXPECT_EQ(steps[0].results[0].where, path + ":2:16");
  // The tab moves `step` to column 9. "step < time: 200 " adds 17, which puts the first result at
  // 26, and its 24 characters with the space put the second at 50.
  EXPECT_EQ(steps[2].results[1].where, path + ":4:50") << "a tab counts to column 9";
  EXPECT_EQ(steps[5].results[0].where, path + ":5:36");
}

TEST(ResultsFile, ConvertsBetweenTheFormsWithoutChangingASteps) {
  test_support::TempDir directory;
  // Beside the edited steps, a large result; and an empty file.
  lidarhost::ResultsFile::Step large{600, {}};
  large.results.push_back(
      lidarhost::ResultsFile::makeResult(test_support::makeResult(13, std::vector<int>(300, 2))));
  // The hand-written text has comments and layout that a conversion drops, so it is first
  // rewritten as edited.txtpb. That printed form is what the later byte comparisons can be held
  // against.
  const std::string source = writeFile(directory, kEditedText);
  {
    lidarhost::ResultsFile in(source);
    lidarhost::ResultsFileWriter out(directory.file("edited.txtpb"));
    for (lidarhost::ResultsFile::Step step; in.next(&step);) out.write(step);
    out.write(large);
    out.commit();
  }
  const std::vector<lidarhost::ResultsFile::Step> original =
      readAll(directory.file("edited.txtpb"));
  // Six steps from the edited text, at times 0 to 500, and the large one at 600.
  ASSERT_EQ(original.size(), 7u);

  const std::string binary = convert(directory.file("edited.txtpb"), directory.file("a.binpb"));
  const std::string text = convert(binary, directory.file("a.txtpb"));
  const std::string again = convert(text, directory.file("b.binpb"));
  expectSameSteps(readAll(binary), original);
  expectSameSteps(readAll(text), original);
  // Going binary, text, binary must give back the same bytes, and so must text, binary, text on
  // the next line. Equal steps alone would not show a change in the encoding or the layout.
  EXPECT_EQ(readFile(again), readFile(binary));
  EXPECT_EQ(readFile(text), readFile(directory.file("edited.txtpb")));

  // The binary form is the ResultsFile message's own encoding, the text form its text.
  lidarhost::schema::ResultsFile decoded;
  ASSERT_TRUE(decoded.ParseFromString(readFile(binary)));
  std::string printed;
  google::protobuf::TextFormat::PrintToString(decoded, &printed);
  EXPECT_EQ(printed, readFile(text));

  // A file with only a comment has no steps and is still valid. Its conversion must succeed and
  // read back as no steps, not as an error.
  const std::string empty = writeFile(directory, "# nothing yet\n", "empty.txtpb");
  EXPECT_TRUE(readAll(convert(empty, directory.file("empty.binpb"))).empty());
}

TEST(ResultsFile, ABinaryResultWithFieldsTheSchemaLacksIsNotWrittenAsText) {
  // The text form would print them as numbered fields, which no text file may hold.
  test_support::TempDir directory;
  // The extra field goes in through reflection, since no generated setter exists for a number the
  // schema lacks. It sits three levels down, in an object result, so a check of the result's top
  // level alone would miss it.
  pb::ScannerSensorResult result = test_support::makeResult(11, {1});
  result.mutable_beamresult(0)
      ->mutable_objectresult(0)
      ->GetReflection()
      ->MutableUnknownFields(result.mutable_beamresult(0)->mutable_objectresult(0))
      ->AddVarint(1326, 7);
  lidarhost::ResultsFile::Step step{0, {lidarhost::ResultsFile::makeResult(result)}};
  const std::string binary = directory.file("unknown.binpb");
  {
    lidarhost::ResultsFileWriter out(binary);
    out.write(step);
    out.commit();
  }
  // Reading the binary file has to succeed, which shows that the refusal below comes from writing
  // the text form and not from the reader.
  ASSERT_EQ(readError(binary), "");
  try {
    convert(binary, directory.file("unknown.txtpb"));
    ADD_FAILURE() << "converted";
  } catch (const std::runtime_error& error) {
    // The error names the source file and the result's place in it, although it is the writing
    // that fails, so the user learns which input to look at.
    EXPECT_THAT(error.what(), HasSubstr(binary + ": step 0 (byte 0), result 0: the result holds "
                                                 "fields the results schema does not know"));
  }
  EXPECT_FALSE(std::filesystem::exists(directory.file("unknown.txtpb")));
}

// The first error protobuf's parser reports for the whole text, as "<line>:<column>: <text>".
std::string wholeFileError(const std::string& text) {
  class FirstError : public google::protobuf::io::ErrorCollector {
   public:
    // Protobuf counts lines and columns from 0, hence the + 1 on both. Later errors are ignored,
    // because the reader under test reports just the first.
    void AddError(int line, int column, const std::string& message) override {
      if (found.empty()) {
        found = std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message;
      }
    }
    std::string found;
  } errors;
  google::protobuf::TextFormat::Parser parser;
  parser.RecordErrorsTo(&errors);
  lidarhost::schema::ResultsFile message;
  // The text must fail to parse; if it parsed, `found` would stay empty and the comparison with it
  // would mean nothing.
  EXPECT_FALSE(parser.ParseFromString(text, &message));
  return errors.found;
}

TEST(ResultsFile, TextThatDoesNotParseNamesTheFilesLineAndColumn) {
  // Each as protobuf's parser of the whole file names it, though the file is read in pieces.
  using namespace std::string_literals;
  const struct {
    const char* name;
    // A std::string, not a const char*, because two rows hold a NUL byte. Their literals need the
    // `s` suffix too, or the text would end at the NUL.
    std::string text;
    // What follows the path in the error. In the second row "step { time: 0 } " takes 17 columns,
    // the tab moves the next step to column 25, and 13 characters later the `x` stands at column
    // 38.
    const char* message;
  } rows[] = {
      {"a field the result lacks", "step { time: 0 }\nstep { time: 100 result { range: 3 } }\n",
       ":2:32: Message type \"pb.ScannerSensorResult\" has no field named \"range\"."},
      {"after a step on the same line", "step { time: 0 } \tstep { time: x }\n",
       ":1:38: Expected integer, got: x"},
      {"a field the file lacks", "step { time: 0 }\n  steps { time: 1 }\n",
       ":2:9: Message type \"lidarhost.schema.ResultsFile\" has no field named \"steps\"."},
      {"a step that is not a message", "step { time: 0 }\nstep: 5\nstep { time: 1 }\n",
       ":2:7: Expected \"{\", found \"5\"."},
      {"a bracket that closes nothing", "step { time: 0 } }\n",
       ":1:18: Expected identifier, got: }"},
      {"a step never closed", "step { time: 0 }\nstep { time: 1\n  result { uniqueID: 2 }\n",
       ":4:1: Expected identifier, got: "},
      {"a string never closed", "step { time: 0 result { name: \"open } }\nstep { time: 1 }\n",
       ":1:40: String literals cannot cross line boundaries."},
      // A NUL byte ends a comment, and the parser refuses it.
      {"a NUL in a comment between steps", "step { time: 0 }\n# note\0 step { time: 1 }\n"s,
       ":2:7: Invalid control characters encountered in text."},
      {"a NUL in a comment in a step", "step { time: 0 # note\0 }\nstep { time: 1 }\n"s,
       ":1:22: Invalid control characters encountered in text."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::TempDir directory;
    const std::string path = writeFile(directory, row.text);
    EXPECT_EQ(readError(path), path + row.message);
    // Holds the table itself against protobuf's parser, so a wrong expectation shows up here
    // rather than being blamed on the reader.
    EXPECT_EQ(path + ":" + wholeFileError(row.text), path + row.message);
  }
}

// These inputs parse, but break rules the reader adds: a step has a time, times rise strictly, and
// a result has a uniqueID that occurs once in its step. The same message must follow the place in
// both forms.
TEST(ResultsFile, StepsThatBreakTheRulesNameWhereInBothForms) {
  const struct {
    const char* name;
    const char* text;
    const char* textWhere;
    // Binary data has no lines, so the place is the step's index and first byte, with the result's
    // index if one is at fault. A first step with only a time below 128 takes 4 bytes (tag,
    // length, tag, value), so step 1 starts at byte 4.
    const char* binaryWhere;
    const char* message;
  } rows[] = {
      {"no time", "step { time: 0 }\n  step { }\n", ":2:3", ": step 1 (byte 4)",
       ": the step has no time"},
      {"time not rising", "step { time: 100 }\nstep {\n  time: 100 }\n", ":3:3",
       ": step 1 (byte 4)", ": time 100 is not above the step before (100)"},
      {"no unique id", "step { time: 0 result { name: \"a\" } }\n", ":1:16",
       ": step 0 (byte 0), result 0", ": the result has no uniqueID"},
      {"sensor twice", "step { time: 0 result { uniqueID: 4 } result { uniqueID: 4 } }\n", ":1:39",
       ": step 0 (byte 0), result 1", ": a second result of sensor 4 in the step"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::TempDir directory;
    const std::string path = writeFile(directory, row.text);
    EXPECT_EQ(readError(path), path + row.textWhere + row.message);
    // The same steps in the binary form, written as protobuf encodes them.
    lidarhost::schema::ResultsFile message;
    // Must succeed even for the step without a time, which shows that the schema lets it through
    // and the reader has to catch it.
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(row.text, &message));
    const std::string binary = writeFile(directory, message.SerializeAsString(), "r.binpb");
    EXPECT_EQ(readError(binary), binary + row.binaryWhere + row.message);
  }
}

TEST(ResultsFile, ABinaryFileThatIsCutOrNotOneNamesTheStepAndByte) {
  test_support::TempDir directory;
  lidarhost::schema::ResultsFile message;
  message.add_step()->set_time(0);
  *message.add_step()->add_result() = test_support::makeResult(11, {2, 1});
  message.mutable_step(1)->set_time(100);
  const std::string bytes = message.SerializeAsString();  // step 1 starts at byte 4
  // The size of the content alone, without the tag and length in front of it. This is the number
  // the "cut short" message gives.
  const std::size_t length = message.step(1).ByteSizeLong();
  const std::size_t begin = bytes.size() - length;  // of step 1's content
  std::string corrupt = bytes;
  // Index 2 skips the time, a tag byte and the one-byte value 100. The step's length is untouched,
  // so the reader finds a whole step and fails only on parsing its content.
  corrupt[begin + 2] = 0x0f;  // after its time: a tag of wire type 7, which does not exist
  const struct {
    const char* name;
    std::string bytes;
    // The field numbers come from reading the next byte as a tag. The text file starts with 's',
    // 0x73 or 115, which is 14 * 8 + 3: field 14, wire type 3. The cut length ends in 0x80, which
    // promises another byte that never comes.
    std::string message;
  } rows[] = {
      {"cut inside a step", bytes.substr(0, bytes.size() - 3),
       ": step 1 (byte 4): the step is cut short: it takes " + std::to_string(length) +
           " bytes, the file ends after " + std::to_string(length - 3)},
      {"cut inside a step's length", bytes.substr(0, 5) + "\x80",
       ": step 1 (byte 4): the step's length is cut short or malformed"},
      {"a step that does not parse", corrupt,
       ": step 1 (byte 4): the step does not parse as lidarhost.schema.ResultsStep"},
      {"a text file", "step { time: 0 }\n",
       ": step 0 (byte 0): not a step of a binary results file (field 14, wire type 3); a name "
       "ending in .binpb is read as protobuf's binary form"},
      {"bytes after the steps", bytes + std::string(1, '\0'),
       ": step 2 (byte " + std::to_string(bytes.size()) +
           "): not a step of a binary results file (field 0, wire type 0); a name ending in "
           ".binpb is read as protobuf's binary form"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = writeFile(directory, row.bytes, "cut.binpb");
    EXPECT_EQ(readError(path), path + row.message);
  }
}

// The constructor itself must refuse these paths, before any call of next(). Opening a pipe for
// reading normally waits for a writer, and none exists here, so a plain open would hang the test.
TEST(ResultsFile, ReadsOnlyRegularFiles) {
  test_support::TempDir directory;
  const std::string pipe = directory.file("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* reason;
  } rows[] = {
      {directory.file("missing.txtpb"), "No such file or directory"},
      {directory.path(), "Is a directory"},
      {pipe, "not a regular file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    try {
      lidarhost::ResultsFile file(row.path);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), row.path + ": " + row.reason);
    }
  }
}

// check() takes the known sensor ids and the number of steps a run needs, and returns the times of
// those steps. The third step names an unknown sensor and the fourth doesn't parse, so each shows
// whether reading went too far.
TEST(ResultsFile, CheckReadsTheStepsARunTakesAndStartsOver) {
  test_support::TempDir directory;
  const std::string text =
      "step { time: 0 result { uniqueID: 11 } }\n"
      "step { time: 100 result { uniqueID: 12 } }\n"
      "step { time: 200 result { uniqueID: 99 } }\n"
      "step { time: 300 result { beamResult: 1 } }\n";
  const std::string path = writeFile(directory, text);
  lidarhost::ResultsFile file(path);
  // Passes only if the faults in the third and fourth steps go unreported, as the run takes just
  // two.
  EXPECT_EQ(file.check({11, 12}, 2), (std::vector<std::int64_t>{0, 100}));
  // Overwrites the file while `file` is still in use. The reads below must give the steps as
  // checked, so the text form can't go back to the disk for them.
  std::ofstream(path, std::ios::trunc) << "changed";  // the run gets what was checked
  lidarhost::ResultsFile::Step step;
  ASSERT_TRUE(file.next(&step));
  EXPECT_EQ(step.time, 0) << "back at the first step";
  ASSERT_TRUE(file.next(&step));
  EXPECT_EQ(step.results[0].uniqueId, 12);
  EXPECT_FALSE(file.next(&step)) << "the file ends after the steps checked";

  // The binary form, read from the file itself, ends there too.
  lidarhost::schema::ResultsFile steps;
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
      "step { time: 0 } step { time: 100 } step { time: 200 }", &steps));
  lidarhost::ResultsFile binary(writeFile(directory, steps.SerializeAsString(), "r.binpb"));
  // No ids are needed, because these steps hold no results. The third step is valid, so the end
  // after two comes from the check and not from an error.
  EXPECT_EQ(binary.check({}, 2).size(), 2u);
  EXPECT_TRUE(binary.next(&step) && binary.next(&step));
  EXPECT_FALSE(binary.next(&step));

  // Puts the text back, since the file now holds "changed".
  writeFile(directory, text);
  try {
    lidarhost::ResultsFile(path).check({11, 12}, 3);
    ADD_FAILURE() << "sensor 99 accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), path + ":3:18: no lidar sensor has the unique id 99");
  }
  // Plain reading knows no sensor list, so it passes sensor 99 and stops only at the fourth step,
  // at the `1` where beamResult needs a message.
  EXPECT_THAT(readError(path), HasSubstr(path + ":4:39: "));
}

TEST(ResultsFileWriter, LeavesTheDestinationAsItWasUntilCommitted) {
  test_support::TempDir directory;
  const std::string path = writeFile(directory, "step { time: 7 }\n", "kept.binpb");
  // Taken before the writer is constructed, so a writer that emptied the destination on opening
  // would be noticed.
  const std::string before = readFile(path);
  {
    lidarhost::ResultsFileWriter writer(path);
    writer.write({1, {}});
    // Destroyed without commit, as when a later step fails.
  }
  EXPECT_EQ(readFile(path), before);
  // Counts the directory's entries: only kept.binpb may remain, so any temporary file the writer
  // made there must be gone once it is destroyed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing left beside it";
}

TEST(ResultsFileWriter, AnUnnamedFileStaysInMemoryUntilItOutgrowsIt) {
  test_support::TempDir directory;
  lidarhost::ResultsFile::Step step{0, {}};
  step.results.push_back(lidarhost::ResultsFile::makeResult(
      test_support::makeResult(11, std::vector<int>(1000, 4))));  // about 0.5 MiB
  // One step of about 0.5 MiB stays below the 1 MiB limit and three, about 1.5 MiB, go beyond it,
  // so both ways of holding the data are covered.
  for (const int steps : {1, 3}) {
    SCOPED_TRACE(std::to_string(steps) + " steps");
    const std::string named = directory.file(std::to_string(steps) + ".binpb");
    lidarhost::ResultsFileWriter file(named);
    const std::unique_ptr<lidarhost::ResultsFileWriter> unnamed =
        lidarhost::ResultsFileWriter::unnamed();
    // One step object is written again and again with only its time changed, which keeps the times
    // rising. Both writers get the same steps, so their output can be compared byte for byte.
    for (int i = 0; i < steps; ++i) {
      step.time = i;
      file.write(step);
      unnamed->write(step);
    }
    file.commit();
    std::string bytes;
    // The content may come back in two ways: in `bytes`, with a negative descriptor, or through a
    // descriptor that the caller then reads and closes.
    const int fd = unnamed->release(&bytes);
    EXPECT_EQ(fd >= 0, steps == 3) << "in a file beyond 1 MiB";
    if (fd >= 0) {
      // Reads from where release() left the descriptor, without seeking first. A count of 0 ends
      // the loop, while an error gives -1, which enters it and fails the assertion.
      for (char block[1 << 16]; const ssize_t count = ::read(fd, block, sizeof block);) {
        ASSERT_GT(count, 0);
        bytes.append(block, static_cast<std::size_t>(count));
      }
      ::close(fd);
    }
    // Whichever way the data was held, it must equal the binary file the named writer committed.
    EXPECT_EQ(bytes, readFile(named));
  }
}

// A name may hold path separators or "..", so those must not reach the file system as they are.
// Letters, digits, '_' and '-' stay readable.
TEST(HostRun, TestDataFileNamesStayInsideTheirFolder) {
  EXPECT_EQ(lidarhost::HostRun::unitFileName("RoofLidar_TA-2"), "RoofLidar_TA-2.txt");
  // Dots in the name are escaped as well as slashes, so only the added ".txt" has a plain one: '.'
  // becomes %2E, '/' %2F and the space %20.
  EXPECT_EQ(lidarhost::HostRun::unitFileName("../up/x y"), "%2E%2E%2Fup%2Fx%20y.txt");
  // Escaping goes byte by byte, so a character of two UTF-8 bytes gives two escapes, in upper-case
  // hex.
  EXPECT_EQ(lidarhost::HostRun::unitFileName("\xc3\xa9"), "%C3%A9.txt");
}

}  // namespace
