/*
 * Tests the readers of two binary state files. ReadRememberedFolders reads up to three records,
 * each a little-endian 32-bit length followed by that many bytes, into the browse, output and pick
 * folders. It stops at the first record that is cut short or runs past the end. ReadStyleSelection
 * reads up to five little-endian 32-bit values into a StyleSelection and keeps the default for
 * each value the file is too short to hold.
 */
#include "app/state_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace velmora::app {
namespace {

// Each test gets its own directory from mkdtemp. TearDown removes the single state file first,
// because rmdir only removes an empty directory.
class StateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable array, not
    // a string literal.
    char pattern[] = "/tmp/velmora-state-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::remove(Path().c_str());
    rmdir(folder_.c_str());
  }
  std::string Path() const { return folder_ + "/state.stg"; }
  void Write(const std::string& bytes) { std::ofstream(Path(), std::ios::binary) << bytes; }

  std::string folder_;
};

// Lowest byte first: 0x112233 gives the bytes 33 22 11 00.
std::string Le32(uint32_t value) {
  return {char(value & 0xFF), char(value >> 8 & 0xFF), char(value >> 16 & 0xFF),
          char(value >> 24 & 0xFF)};
}
// One folder record: the length prefix, then the text with no terminator.
std::string Record(const std::string& text) { return Le32(uint32_t(text.size())) + text; }

// A zero byte inside a record ends that folder's string, but the whole record is still skipped, so
// the next record is read as the next folder. A partial length, or a length larger than the bytes
// left, ends reading with the remaining folders empty.
TEST_F(StateFilesTest, FoldersAsStored) {
  const struct {
    const char* name;
    std::string bytes;
    RememberedFolders expected;
  } cases[] = {
      {"three records",
       Record("/a") + Record("/b/c") + Record("/pictures"),
       {"/a", "/b/c", "/pictures"}},
      {"empty first record", Record("") + Record("/out") + Record("/pick"), {"", "/out", "/pick"}},
      {"file ends after one record", Record("/a"), {"/a", "", ""}},
      {"length cut short", Record("/a") + std::string("\x05\x00", 2), {"/a", "", ""}},
      {"zero byte ends the string",
       Record(std::string("/a\0b", 4)) + Record("/x"),
       {"/a", "/x", ""}},
      // Lengths that run past the end are not trusted: nothing is read for them, and
      // nothing after them.
      {"length past the end", Record("/a") + Le32(1000) + "/short" + Record("/c"), {"/a", "", ""}},
      {"huge length", Le32(0xFFFFFFF0u) + "/b", {"", "", ""}},
  };
  for (const auto& c : cases) {
    Write(c.bytes);
    const RememberedFolders folders = ReadRememberedFolders(Path());
    EXPECT_EQ(folders.browseFolder, c.expected.browseFolder) << c.name;
    EXPECT_EQ(folders.outputFolder, c.expected.outputFolder) << c.name;
    EXPECT_EQ(folders.pickFolder, c.expected.pickFolder) << c.name;
  }
}

// A 300-byte record is cut to kMaxStateString characters for the folder. The whole record is still
// skipped, so the two records after it read correctly.
TEST_F(StateFilesTest, LongFolderIsCutAndTheNextStillRead) {
  const std::string longText(300, 'x');
  Write(Record(longText) + Record("/b") + Record("/c"));
  const RememberedFolders folders = ReadRememberedFolders(Path());
  EXPECT_EQ(folders.browseFolder, std::string(kMaxStateString, 'x'));
  EXPECT_EQ(folders.outputFolder, "/b");
  EXPECT_EQ(folders.pickFolder, "/c");
}

TEST_F(StateFilesTest, MissingFoldersFileLeavesThemEmpty) {
  const RememberedFolders folders = ReadRememberedFolders(folder_ + "/no such file");
  EXPECT_TRUE(folders.browseFolder.empty() && folders.outputFolder.empty() &&
              folders.pickFolder.empty());
}

// The defaults are colour 0xDCDCDC, style indexes 2 and 2, and effect flags 38 and 38. Eight bytes
// cover the colour and the first index. Six bytes hold only one and a half values, so the first
// index keeps its default. Bytes past the twentieth are ignored.
TEST_F(StateFilesTest, StyleSelectionKeepsDefaultsForMissingValues) {
  const std::string full = Le32(0x112233) + Le32(0) + Le32(1) + Le32(34) + Le32(48);
  const struct {
    const char* name;
    std::string bytes;
    imaging::StyleSelection expected;
  } cases[] = {
      {"whole file", full, {0x112233, 0, 1, 34, 48}},
      {"8 bytes: colour and style index", full.substr(0, 8), {0x112233, 0, 2, 38, 38}},
      {"half a value keeps the default", full.substr(0, 6), {0x112233, 2, 2, 38, 38}},
      {"empty file", "", {0xDCDCDC, 2, 2, 38, 38}},
      {"longer file reads the first 20 bytes", full + "junk", {0x112233, 0, 1, 34, 48}},
  };
  for (const auto& c : cases) {
    Write(c.bytes);
    imaging::StyleSelection selection;
    ReadStyleSelection(Path(), &selection);
    EXPECT_EQ(selection.colour, c.expected.colour) << c.name;
    EXPECT_EQ(selection.styleIndex, c.expected.styleIndex) << c.name;
    EXPECT_EQ(selection.secondStyleIndex, c.expected.secondStyleIndex) << c.name;
    EXPECT_EQ(selection.effectFlags, c.expected.effectFlags) << c.name;
    EXPECT_EQ(selection.secondEffectFlags, c.expected.secondEffectFlags) << c.name;
  }
  // A missing file leaves the selection at its defaults.
  imaging::StyleSelection untouched;
  ReadStyleSelection(folder_ + "/missing.stg", &untouched);
  EXPECT_EQ(untouched.styleIndex, 2);
  EXPECT_EQ(untouched.effectFlags, 38);
}

}  // namespace
}  // namespace velmora::app
