/*
 * Checks how a source record is built and kept: MakeImageSource reads a path into a record
 * (display name, kind chosen by extension, size text, serial), SourceList tracks the current
 * record and spreads crop selectors to every record, and the crop, turn and resize helpers work on
 * records whose picture size is set by hand. The fixture gives each test a fresh temporary folder
 * and deletes the files it made there; the tests without the fixture use paths under /nowhere and
 * stored sizes, so they never touch a file. Job settings are shared state, so their test resets
 * them first.
 */
#include "app/image_source.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "app/job_settings.h"
#include "app/source_crop.h"
#include "app/source_resize.h"
#include "imaging/styles/style_settings.h"

namespace velmora::app {
namespace {

class ImageSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so after the call the array holds the name of the
    // folder it made.
    char pattern[] = "/tmp/velmora-source-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // rmdir only removes an empty folder, so any file written here other than through MakeFile
    // would leave the folder behind.
    for (const std::string& file : files_) std::remove(file.c_str());
    rmdir(folder_.c_str());
  }
  std::string MakeFile(const std::string& name, size_t bytes) {
    const std::string path = folder_ + "/" + name;
    // The contents are only filler bytes, not a picture: these tests depend on the name and the
    // size alone. The temporary stream closes at the end of the statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    files_.push_back(path);
    return path;
  }

  std::string folder_;
  std::vector<std::string> files_;
};

TEST_F(ImageSourceTest, RecordFromPath) {
  // Only the last extension is lowercased ("archive.tar.GZ" becomes "archive.tar.gz"), and sizes
  // from 1 KB up are shown in KB with one decimal, so 1536 bytes is 1536 / 1024 = "1.5 KB".
  const struct {
    const char* name;
    size_t bytes;
    const char* displayName;
    int32_t kind;
    const char* sizeText;
  } cases[] = {
      {"Beach.JPG", 1536, "Beach.jpg", kSourceStill, "1.5 KB"},
      {"clip.MPEG", 2048, "clip.mpeg", kSourceVideo, "2.0 KB"},
      {"phone.MP4", 2048, "phone.mp4", kSourceVideo, "2.0 KB"},
      {"phone.HEIC", 2048, "phone.heic", kSourceStill, "2.0 KB"},
      {"movie.swf", 10, "movie.swf", kSourceFlash, "10 bytes"},
      {"notes.txt", 0, "notes.txt", kSourceOther, "0 bytes"},
      {"archive.tar.GZ", 4096, "archive.tar.gz", kSourceOther, "4.0 KB"},
      {"README", 4096, "README", kSourceOther, "4.0 KB"},
  };
  for (const auto& c : cases) {
    const std::string path = MakeFile(c.name, c.bytes);
    const auto source = MakeImageSource(path);
    EXPECT_EQ(source->path, path);
    EXPECT_EQ(source->displayName, c.displayName);
    EXPECT_EQ(source->nameKey, c.displayName);
    EXPECT_EQ(source->sourceKind, c.kind) << c.name;
    EXPECT_EQ(source->sizeText, c.sizeText) << c.name;
    EXPECT_EQ(source->fileSize, static_cast<int64_t>(c.bytes));
    // An existing file gets a nonzero creation time; a missing one gets 0, as the next test
    // expects.
    EXPECT_NE(source->creationTime, 0);
    EXPECT_EQ(source->frameIndex, -1);
    EXPECT_TRUE(imaging::IsWholePicture(source->manualRect));
  }
}

TEST_F(ImageSourceTest, MissingFileAndSerials) {
  const auto first = MakeImageSource(folder_ + "/gone.png");
  EXPECT_EQ(first->sizeText, "");
  EXPECT_EQ(first->fileSize, -1);
  EXPECT_EQ(first->creationTime, 0);
  // The same path again still makes a new record, and its serial is one above the last.
  const auto second = MakeImageSource(folder_ + "/gone.png");
  EXPECT_EQ(second->serial, first->serial + 1);
}

// Only videos give frames, and only through a reader (the staged programs' tests show
// the frames themselves).
TEST_F(ImageSourceTest, FrameGrabNeedsAVideoAndAReader) {
  const auto source = MakeImageSource(MakeFile("clip.mpg", 100));
  EXPECT_EQ(source->sourceKind, kSourceVideo);
  EXPECT_EQ(GrabVideoFrame(*source), nullptr);  // no module serves the file in this test
  // Choosing a frame does not help without a reader, and a still picture gives no frame even with
  // a frame index.
  source->frameIndex = 0;
  EXPECT_EQ(GrabVideoFrame(*source), nullptr);
  const auto still = MakeImageSource(MakeFile("still.png", 100));
  still->frameIndex = 0;
  EXPECT_EQ(GrabVideoFrame(*still), nullptr);
}

TEST(SourceList, KeepsTheCurrentRecordAndSelectors) {
  SourceList list;
  EXPECT_EQ(list.Current(), nullptr);
  ImageSource* a = list.Add("/nowhere/a.png");
  ImageSource* b = list.Add("/nowhere/b.png");
  // The first record added becomes current; an index past the end or below zero gives null.
  EXPECT_EQ(list.Current(), a);
  list.SetCurrentIndex(1);
  EXPECT_EQ(list.Current(), b);
  list.SetCurrentIndex(2);
  EXPECT_EQ(list.Current(), nullptr);
  EXPECT_EQ(list.At(-1), nullptr);
  list.SetCropSelector(kCropSmart);
  EXPECT_EQ(a->cropSelector, kCropSmart);
  EXPECT_EQ(b->cropSelector, kCropSmart);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// A record with a known picture size (no file: the stored size is used).
ImageSource Picture(int32_t width, int32_t height) {
  ImageSource source;
  source.path = "/nowhere/picture.png";
  source.info.width = width;
  source.info.height = height;
  return source;
}

// For 300 x 400 into 200 x 100 the 2:1 crop keeps the full width and 150 rows, centred: (400 -
// 150) / 2 = 125 to 275. One or three turns show a 400 x 300 picture, so a square crop is 300 wide
// from 50 to 350 of 400, which means the rectangle follows the turned picture.
TEST(SourceCrop, SmartRectangleFollowsTheDisplayedPicture) {
  const struct {
    int32_t width, height, turns, targetWidth, targetHeight;
    imaging::CropRect expected;
  } cases[] = {
      {300, 400, 0, 200, 100, {0.0f, 125.0f / 400, 1.0f, 275.0f / 400}},
      {300, 400, 1, 100, 100, {50.0f / 400, 0.0f, 350.0f / 400, 1.0f}},
      {300, 400, 3, 100, 100, {50.0f / 400, 0.0f, 350.0f / 400, 1.0f}},
      {300, 400, 2, 100, 100, {0.0f, 50.0f / 400, 1.0f, 350.0f / 400}},
  };
  for (const auto& c : cases) {
    ImageSource source = Picture(c.width, c.height);
    source.quarterTurns = c.turns;
    ComputeSmartCropFor(source, c.targetWidth, c.targetHeight);
    EXPECT_EQ(source.smartRect, c.expected) << c.turns;
    EXPECT_EQ(source.smartRectValid, 1);
  }
}

TEST(SourceCrop, SelectedRectangleAndEffectiveCrop) {
  ImageSource source = Picture(400, 300);
  EXPECT_FALSE(IsCropEffective(source));
  // Any edge moved off the whole picture makes the manual crop count as effective.
  source.manualRect.right = 0.9999f;
  EXPECT_TRUE(IsCropEffective(source));
  source.cropSelector = kCropSmart;
  // The smart rectangle was never computed here, so selecting it leaves no effective crop, while
  // the unknown selector 7 gives an all-zero rectangle that does count.
  EXPECT_FALSE(IsCropEffective(source));
  source.cropSelector = 7;
  EXPECT_EQ(GetSelectedCropRect(source), (imaging::CropRect{0, 0, 0, 0}));
  EXPECT_TRUE(IsCropEffective(source));
}

TEST(SourceCrop, TurnsCarryManualAndSmartButNotTheThird) {
  ImageSource source = Picture(400, 300);
  source.manualRect = {0.25f, 0.0f, 1.0f, 1.0f};
  source.smartRect = {0.25f, 0.0f, 1.0f, 1.0f};
  source.thirdRect = {0.25f, 0.0f, 1.0f, 1.0f};
  TurnRight(source);
  EXPECT_EQ(source.quarterTurns, 1);
  // A right turn moves the left edge at 0.25 to the top.
  EXPECT_EQ(source.manualRect, (imaging::CropRect{0.0f, 0.25f, 1.0f, 1.0f}));
  EXPECT_EQ(source.smartRect, source.manualRect);
  EXPECT_EQ(source.thirdRect, (imaging::CropRect{0.25f, 0.0f, 1.0f, 1.0f}));
  SetQuarterTurns(source, 3);
  EXPECT_EQ(source.quarterTurns, 3);
  TurnRight(source);
  EXPECT_EQ(source.quarterTurns, 0);  // 3 wraps to 0
  // Returning to the first rectangle after the wrap means SetQuarterTurns carried the manual
  // rectangle through the two extra turns as well.
  EXPECT_EQ(source.manualRect, (imaging::CropRect{0.25f, 0.0f, 1.0f, 1.0f}));
  TurnLeft(source);
  EXPECT_EQ(source.quarterTurns, 3);  // 0 wraps to 3
}

// Frame styles free the other side when one side is bound; masks keep both sides at 200 in every
// mode.
TEST(SourceResize, SizeLockFreesASideOnlyForFrameStyles) {
  const struct {
    int32_t kind, mode, width, height;
  } cases[] = {
      {imaging::kStyleKindStyles, kBindBoth, 200, 200},
      {imaging::kStyleKindStyles, kBindWidth, 200, kUnlimitedSide},
      {imaging::kStyleKindStyles, kBindHeight, kUnlimitedSide, 200},
      {imaging::kStyleKindMasks, kBindWidth, 200, 200},
      {imaging::kStyleKindMasks, kBindHeight, 200, 200},
  };
  for (const auto& c : cases) {
    int32_t width = 200, height = 200;
    ApplySizeLock(c.kind, c.mode, &width, &height);
    EXPECT_EQ(width, c.width) << c.kind << "/" << c.mode;
    EXPECT_EQ(height, c.height) << c.kind << "/" << c.mode;
  }
}

TEST(JobSettings, DefaultsBeforeTheWindowOpens) {
  // The settings are shared by every test in the process, so they are reset before their defaults
  // are checked.
  ResetJobSettings();
  EXPECT_EQ(GetTargetSize()->width, 130);
  EXPECT_EQ(GetTargetSize()->height, 110);
  EXPECT_EQ(*GetSizeLockMode(), kBindBoth);
  EXPECT_EQ(GetSharpenSettings()->enabled, 0);
  EXPECT_FLOAT_EQ(GetSharpenSettings()->opacity, 0.12f);
  EXPECT_EQ(*GetResizeEnabled(), 1);
  EXPECT_EQ(GetOutputFormatSettings()->jpegQuality, 95);
  EXPECT_EQ(GetPreviewBox()->maxWidth, 100);
  EXPECT_EQ(GetSourceList()->Count(), 0);
}

}  // namespace
}  // namespace velmora::app
