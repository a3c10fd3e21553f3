// `velmora-cli sheet` and `batch --sheet` of the staged installation on videos made
// with ffmpeg: which frames land in which cell, what the time stamps and the header add,
// and damaged or wrong inputs refused without touching the output.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/pipeline/cli_run.h"
#include "tests/video/video_files.h"

namespace velmora::video::test {
namespace {

using velmora::testing::CliRun;
using velmora::testing::Quoted;
using velmora::testing::RunCli;

constexpr int kFrames = 200;
// 4 columns of the video's own width: the gap is 655 / 200 = 3 pixels, so a cell is
// (655 - 5 * 3) / 4 = 160 pixels wide, and frames come through unscaled.
constexpr int kSheetWidth = 655;
constexpr int kGap = 3;

struct Fixture {
  const char* name;
  const char* options;
  // How far a cell may be from ffmpeg's own decoding of its frame: the MPEG decoder
  // interpolates chroma in its own way, which shows on these saturated colours.
  double tolerance;
};

// MPEG-2 through the program's own decoder, H.264 in MP4 and Matroska through the video
// containers module; the last with key frames 100 frames apart, so that most cells'
// key frames are already on the sheet.
const Fixture kFixtures[] = {
    {"sheet.mpg", "-c:v mpeg2video -g 12 -bf 2 -q:v 3", 8.0},
    {"sheet.mp4", "-c:v libx264 -g 12 -pix_fmt yuv420p", 2.0},
    {"sparse.mkv", "-c:v libx264 -g 100 -keyint_min 100 -sc_threshold 0 -pix_fmt yuv420p", 2.0},
};

class ContactSheetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string registry = (Folder() / "key.reg").string();
    std::ofstream(registry) << "InstallPath=" VELMORA_STAGE_DIR "\nMajor=1\nMinor=0\n";
    setenv("VELMORA_REGISTRY", registry.c_str(), 1);
    for (const Fixture& fixture : kFixtures) {
      MakeVideo(fixture.name, "-frames:v " + std::to_string(kFrames) + " " + fixture.options);
    }
  }
  static void TearDownTestSuite() { RemoveFolder(); }
};

// Whether each frame ffmpeg shows, in order, is a key frame.
std::vector<bool> KeyFrames(const std::string& path) {
  std::vector<bool> keys;
  FILE* pipe = popen(("ffprobe -v error -select_streams v:0 -show_entries frame=key_frame "
                      "-of csv=p=0 '" +
                      path + "'")
                         .c_str(),
                     "r");
  if (pipe == nullptr) return keys;
  char line[64];
  // Frames with side data are followed by empty lines.
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    if (line[0] == '0' || line[0] == '1') keys.push_back(line[0] == '1');
  }
  pclose(pipe);
  return keys;
}

// The cell at (column, row) of a sheet `sheetWidth` wide as top-down B,G,R,A rows.
std::vector<uint8_t> Cell(const std::vector<uint8_t>& sheet, int sheetWidth, int top, int column,
                          int row) {
  std::vector<uint8_t> cell;
  const int x = kGap + column * (kWidth + kGap);
  const int y = top + kGap + row * (kHeight + kGap);
  for (int line = 0; line < kHeight; ++line) {
    const auto from = sheet.begin() + (static_cast<long>(y + line) * sheetWidth + x) * 4;
    cell.insert(cell.end(), from, from + kWidth * 4);
  }
  return cell;
}

std::string SheetCommand(const std::string& video, const std::string& out,
                         const std::string& options = "") {
  return "sheet " + Quoted(video) + " -o " + Quoted(out) + " --grid 4x4 --width " +
         std::to_string(kSheetWidth) + " " + options;
}

TEST_F(ContactSheetTest, CellsShowTheKeyFrameAtOrBeforeEvenlySpacedTimes) {
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    const std::string video = (Folder() / fixture.name).string();
    const std::string out = (Folder() / "grid.bmp").string();
    const CliRun run = RunCli(SheetCommand(video, out));
    ASSERT_EQ(run.status, 0) << run.output;
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> sheet = ReadBmp(out, width, height);
    ASSERT_EQ(width, kSheetWidth);
    ASSERT_EQ(height, 4 * kHeight + 5 * kGap);

    const auto reference = ReferenceFrames(video);
    const std::vector<bool> keys = KeyFrames(video);
    ASSERT_EQ(reference.size(), size_t{kFrames});
    ASSERT_EQ(keys.size(), size_t{kFrames});
    int lastShown = -1;
    for (int i = 0; i < 16; ++i) {
      SCOPED_TRACE(i);
      // Cell i asks for the frame (i + 0.5) / 16 of the way in and shows the key frame at
      // or before it, unless an earlier cell shows that one already.
      const int wanted = (2 * i + 1) * kFrames / 32;
      int expected = wanted;
      while (expected > 0 && !keys[size_t(expected)]) --expected;
      if (expected <= lastShown) expected = wanted;
      lastShown = expected;
      const std::vector<uint8_t> cell = Cell(sheet, width, 0, i % 4, i / 4);
      int best = 0;
      for (int f = 1; f < kFrames; ++f) {
        if (MeanDifference(cell, reference[size_t(f)]) <
            MeanDifference(cell, reference[size_t(best)])) {
          best = f;
        }
      }
      EXPECT_EQ(best, expected);
      EXPECT_LT(MeanDifference(cell, reference[size_t(expected)]), fixture.tolerance);
    }
  }
}

TEST_F(ContactSheetTest, TimeStampsAndHeaderAddToThePlainSheet) {
  const std::string video = (Folder() / "sheet.mp4").string();
  const std::string plainPath = (Folder() / "plain.bmp").string();
  ASSERT_EQ(RunCli(SheetCommand(video, plainPath)).status, 0);
  int width = 0;
  int plainHeight = 0;
  const std::vector<uint8_t> plain = ReadBmp(plainPath, width, plainHeight);
  ASSERT_FALSE(plain.empty());

  struct Case {
    const char* options;
    bool stamps;
    bool header;
  };
  for (const Case& c : {Case{"--timestamps", true, false}, Case{"--header", false, true},
                        Case{"--header --timestamps", true, true}}) {
    SCOPED_TRACE(c.options);
    const std::string out = (Folder() / "marked.bmp").string();
    const CliRun run = RunCli(SheetCommand(video, out, c.options));
    ASSERT_EQ(run.status, 0) << run.output;
    int markedWidth = 0;
    int height = 0;
    const std::vector<uint8_t> marked = ReadBmp(out, markedWidth, height);
    ASSERT_EQ(markedWidth, width);
    // The header is a band above the grid; the grid itself is where it was, lower down.
    const int top = height - plainHeight;
    EXPECT_EQ(top > 0, c.header);
    if (c.header) {
      // Its line is written: the band holds more than its background.
      const std::vector<uint8_t> band(marked.begin(), marked.begin() + long(top) * width * 4);
      EXPECT_GT(std::count_if(band.begin(), band.end(), [](uint8_t v) { return v > 0x80; }), 200);
    }
    for (int i = 0; i < 16; ++i) {
      SCOPED_TRACE(i);
      const auto before = Cell(plain, width, 0, i % 4, i / 4);
      const auto after = Cell(marked, width, top, i % 4, i / 4);
      // A stamp darkens and inks the bottom right corner of every cell and nothing else.
      int changedCorner = 0;
      int changedElsewhere = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const size_t at = (size_t(y) * kWidth + x) * 4;
          const bool changed = before[at] != after[at] || before[at + 1] != after[at + 1] ||
                               before[at + 2] != after[at + 2];
          const bool corner = x >= kWidth / 2 && y >= kHeight * 2 / 3;
          (corner ? changedCorner : changedElsewhere) += changed ? 1 : 0;
        }
      }
      EXPECT_EQ(changedElsewhere, 0);
      if (c.stamps) {
        EXPECT_GT(changedCorner, 100);
      } else {
        EXPECT_EQ(changedCorner, 0);
      }
    }
  }
}

// A Matroska file cut in half still states the whole length: the cells past the real end
// stay empty, with a note, rather than repeat the last picture under times it lacks.
TEST_F(ContactSheetTest, ACutStreamLeavesTheCellsPastItsEndEmpty) {
  const std::string whole = (Folder() / "whole.mkv").string();
  ASSERT_TRUE(test::Run("ffmpeg -nostdin -v error -y -i '" + (Folder() / "sheet.mp4").string() +
                        "' -c copy '" + whole + "'"));
  const std::vector<uint8_t> bytes = ReadBytes(whole);
  const std::string cut = (Folder() / "cut.mkv").string();
  WriteBytes(cut, bytes.data(), bytes.size() / 2);
  const std::string out = (Folder() / "cut.bmp").string();
  const CliRun run = RunCli(SheetCommand(cut, out, "--timestamps"), true);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("cells are left empty"), std::string::npos) << run.errors;
  int width = 0;
  int height = 0;
  const std::vector<uint8_t> sheet = ReadBmp(out, width, height);
  ASSERT_EQ(height, 4 * kHeight + 5 * kGap);
  int empty = 0;
  bool emptyBefore = false;
  for (int i = 0; i < 16; ++i) {
    const std::vector<uint8_t> cell = Cell(sheet, width, 0, i % 4, i / 4);
    const bool blank =
        std::all_of(cell.begin(), cell.end(), [](uint8_t v) { return v == 0x1E || v == 0xFF; });
    // Empty cells come only after every filled one.
    if (!blank) {
      EXPECT_FALSE(emptyBefore) << "cell " << i;
    }
    emptyBefore = emptyBefore || blank;
    empty += blank ? 1 : 0;
  }
  EXPECT_GE(empty, 4);
  EXPECT_LE(empty, 12);
  EXPECT_NE(run.errors.find("last " + std::to_string(empty) + " cells"), std::string::npos)
      << run.errors;
}

TEST_F(ContactSheetTest, BadInputsFailAndLeaveTheOutputAlone) {
  const std::vector<uint8_t> mp4 = ReadBytes((Folder() / "sheet.mp4").string());
  const std::vector<uint8_t> mpg = ReadBytes((Folder() / "sheet.mpg").string());
  ASSERT_FALSE(mp4.empty());
  ASSERT_FALSE(mpg.empty());
  std::vector<uint8_t> noise(4000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 >> 3);
  const std::string truncatedMp4 = (Folder() / "truncated.mp4").string();
  const std::string headerOnlyMpg = (Folder() / "cut.mpg").string();
  const std::string noiseMkv = (Folder() / "noise.mkv").string();
  WriteBytes(truncatedMp4, mp4.data(), mp4.size() / 3);
  WriteBytes(headerOnlyMpg, mpg.data(), 40);
  WriteBytes(noiseMkv, noise.data(), noise.size());
  const std::string still = (Folder() / "still.png").string();
  ASSERT_TRUE(test::Run(
      "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=64x48 -frames:v 1 '" + still + "'"));
  const std::string mp4Path = (Folder() / "sheet.mp4").string();

  struct Case {
    std::string arguments;
    int status;
    const char* says;
  };
  const std::string existing = (Folder() / "existing.jpg").string();
  const Case cases[] = {
      {"sheet " + Quoted(truncatedMp4) + " -o " + Quoted(existing), 1, "cannot make a contact"},
      {"sheet " + Quoted(headerOnlyMpg) + " -o " + Quoted(existing), 1, "cut.mpg"},
      {"sheet " + Quoted(noiseMkv) + " -o " + Quoted(existing), 1, "noise.mkv"},
      {"sheet " + Quoted(still) + " -o " + Quoted(existing), 1, "not a video"},
      {"sheet " + Quoted(Folder() / "missing.mp4") + " -o " + Quoted(existing), 1, "missing.mp4"},
      {"sheet " + Quoted(mp4Path) + " -o " + Quoted(existing) + " --grid 0x3", 2, "--grid"},
      {"sheet " + Quoted(mp4Path) + " -o " + Quoted(existing) + " --grid 4x", 2, "--grid"},
      {"sheet " + Quoted(mp4Path) + " -o " + Quoted(existing) + " --width 100", 2, "--width"},
      {"sheet " + Quoted(mp4Path) + " -o " + Quoted(Folder() / "sheet.xyz"), 1, "xyz"},
      {"sheet " + Quoted(mp4Path) + " -o " + Quoted(Folder() / "none" / "x.jpg"), 1, "x.jpg"},
      {"sheet " + Quoted(mp4Path) + " -o " + Quoted(mp4Path), 1, "never replaces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::ofstream(existing, std::ios::trunc) << "kept";
    const CliRun run = RunCli(c.arguments, true);
    EXPECT_EQ(run.status, c.status) << run.output << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    const std::vector<uint8_t> after = ReadBytes(existing);
    EXPECT_EQ(std::string(after.begin(), after.end()), "kept");
    EXPECT_FALSE(std::filesystem::exists(Folder() / "sheet.xyz"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "none"));
  }
}

TEST_F(ContactSheetTest, BatchMakesASheetOfEachVideoAndRendersTheRest) {
  const std::filesystem::path in = Folder() / "batch-in";
  const std::filesystem::path out = Folder() / "batch-out";
  std::filesystem::create_directories(in);
  std::filesystem::copy_file(Folder() / "sheet.mp4", in / "clip.mp4");
  std::filesystem::copy_file(Folder() / "sheet.mpg", in / "film.mpg");
  ASSERT_TRUE(
      test::Run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=64x48 -frames:v 1 '" +
                (in / "still.png").string() + "'"));

  const CliRun refused = RunCli("batch --grid 3x2 -o " + Quoted(out) + " " + Quoted(in), true);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.errors.find("--sheet"), std::string::npos) << refused.errors;

  const CliRun run =
      RunCli("batch --sheet --grid 3x2 --width 400 --timestamps --format png -q -o " + Quoted(out) +
             " " + Quoted(in));
  ASSERT_EQ(run.status, 0) << run.output;
  // 3 columns at a 2-pixel gap: cells 130 x 98, two rows, three gaps.
  for (const char* name : {"clip.png", "film.png"}) {
    SCOPED_TRACE(name);
    const CliRun info = RunCli("info " + Quoted(out / name));
    EXPECT_NE(info.output.find("400 x 202"), std::string::npos) << info.output;
  }
  const CliRun still = RunCli("info " + Quoted(out / "still.png"));
  EXPECT_EQ(still.status, 0) << still.output;
  EXPECT_EQ(still.output.find("400 x"), std::string::npos) << still.output;
  // The file lists give the sheets' sizes, as the name templates' {w} and {h} do.
  std::ifstream manifest(out / "manifest.csv");
  const std::string lists((std::istreambuf_iterator<char>(manifest)),
                          std::istreambuf_iterator<char>());
  EXPECT_NE(lists.find("400"), std::string::npos) << lists;
}

}  // namespace
}  // namespace velmora::video::test
