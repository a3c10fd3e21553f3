// Reading .tbs style templates: sound files, and files that end early or lie.
#include <dirent.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "imaging/styles/thumbnail_style.h"
#include "tests/styles/style_test_support.h"

namespace velmora::imaging {
namespace {

using styles_test::PixelAt;

// Every part picture is 20 x 20; a pixel tells where it came from.
constexpr int kPictureSide = 20;
// Each pixel carries its own x, y and part in its three channels: at most 190 for a side of 20,
// and at most 160 for five parts. This way a piece's corner pixels tell exactly where it was cut
// from.
uint32_t PartPixel(int part, int x, int y) { return MakePixel(x * 10, y * 10, part * 40); }

// Right and bottom are exclusive. The first four entries are the corners, whose sizes give the
// minimum size: widths 3, 5, 4 and 6, and heights 4, 5, 4 and 6.
constexpr std::array<PieceRect, kPiecesPerPart> kRects = {{{0, 0, 3, 4},
                                                           {15, 0, 20, 5},
                                                           {0, 16, 4, 20},
                                                           {14, 14, 20, 20},
                                                           {0, 5, 2, 8},
                                                           {17, 6, 20, 9},
                                                           {5, 0, 9, 2},
                                                           {6, 17, 11, 20}}};

struct PartSpec {
  std::array<PieceRect, kPiecesPerPart> rects = kRects;
  std::vector<uint8_t> picture;
  // This is used to write lengths that do not match the bytes that follow.
  std::optional<int32_t> length;  // a stored length other than the picture's
};

// Writes four bytes, low byte first; the unsigned cast keeps shifting a negative value well
// defined.
void AppendInt(std::vector<uint8_t>& out, int32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(uint32_t(value) >> shift));
}

PartSpec GoodPart(int part) {
  PartSpec partSpec;
  partSpec.picture = styles_test::PngBytes(kPictureSide, kPictureSide,
                                       [part](int x, int y) { return PartPixel(part, x, y); });
  return partSpec;
}

// The layout is a 4-byte kind, then for each part eight rectangles of four 4-byte values (128
// bytes), a 4-byte length and the picture bytes.
std::vector<uint8_t> StyleBytes(int32_t kind, const std::vector<PartSpec>& parts) {
  std::vector<uint8_t> out;
  AppendInt(out, kind);
  for (const PartSpec& part : parts) {
    for (const PieceRect& r : part.rects) {
      for (int32_t v : {r.left, r.top, r.right, r.bottom}) AppendInt(out, v);
    }
    AppendInt(out, part.length.value_or(int32_t(part.picture.size())));
    out.insert(out.end(), part.picture.begin(), part.picture.end());
  }
  return out;
}

std::vector<PartSpec> GoodParts() {
  std::vector<PartSpec> parts;
  for (int part = 0; part < kPartsPerStyle; ++part) parts.push_back(GoodPart(part));
  return parts;
}

class StyleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(styles_test::StagedRaster(), nullptr) << "the staged raster services are missing";
    folder_ = styles_test::MakeTempFolder();
  }

  // Every load writes the same file name, which replaces the previous fixture; the missing-file
  // test depends on this when it lists the folder.
  std::unique_ptr<ThumbnailStyle> Load(const std::vector<uint8_t>& bytes) {
    const std::string path = folder_ + "/fixture.tbs";
    styles_test::WriteBytes(path, bytes);
    return LoadStyleFile(path);
  }

  // Checks that the part holds the eight pieces cut from its fixture picture.
  static void ExpectGoodPart(const ThumbnailStyle& style, int part) {
    SCOPED_TRACE("part " + std::to_string(part));
    for (int piece = 0; piece < kPiecesPerPart; ++piece) {
      const DibImage* image = style.parts[part].pieces[piece].get();
      ASSERT_NE(image, nullptr) << "piece " << piece;
      const PieceRect& r = kRects[piece];
      EXPECT_EQ(Width(image), r.Width());
      EXPECT_EQ(Height(image), r.Height());
      EXPECT_EQ(PixelAt(image, 0, 0), PartPixel(part, r.left, r.top));
      EXPECT_EQ(PixelAt(image, Width(image) - 1, Height(image) - 1),
                PartPixel(part, r.right - 1, r.bottom - 1));
    }
  }

  static bool HasNoPieces(const ThumbnailStyle& style, int part) {
    for (const auto& piece : style.parts[part].pieces) {
      if (piece) return false;
    }
    return true;
  }

  std::string folder_;
};

TEST_F(StyleFileTest, ReadsAllFivePartsAndCutsThePieces) {
  // Kind 0 is the one that cuts each part into pieces.
  auto style = Load(StyleBytes(0, GoodParts()));
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->kind, kStyleKindPieces);
  for (int part = 0; part < kPartsPerStyle; ++part) ExpectGoodPart(*style, part);
  // Corner needs: across min(3 + 5, 4 + 6) + 2, down min(4 + 5, 4 + 6) + 2.
  EXPECT_EQ(style->MinimumWidth(), 10);
  EXPECT_EQ(style->MinimumHeight(), 11);
}

TEST_F(StyleFileTest, KeepsWhatWasSoundBeforeAnEarlyEndOrALie) {
  const std::vector<uint8_t> good = StyleBytes(0, GoodParts());
  const size_t rectBytes = 8 * 16;
  // Each part ends after 128 bytes of rectangles, 4 bytes of length and its picture; the kind adds
  // 4 bytes before part 0.
  const size_t part0End = 4 + rectBytes + 4 + GoodPart(0).picture.size();
  const size_t part1End = part0End + rectBytes + 4 + GoodPart(1).picture.size();

  std::vector<PartSpec> lyingLength = GoodParts();
  // Part 1 claims far more bytes than the file holds, so it and every part after it are left
  // empty, while part 0 is still kept.
  lyingLength[1].length = 0x7FFFFFFF;
  std::vector<PartSpec> slightlyLonger = GoodParts();
  slightlyLonger.resize(2);
  // Only two parts are written, and the last one claims a single byte more than remains, so even a
  // small overrun makes the reader reject that part.
  slightlyLonger[1].length = int32_t(slightlyLonger[1].picture.size() + 1);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int soundParts;  // parts 0 .. soundParts - 1 are whole, the rest empty
  };
  const Case cases[] = {
      {"empty file", {}, 0},
      {"half a kind", {0, 0}, 0},
      {"inside the rectangles of part 0", {good.begin(), good.begin() + 4 + 50}, 0},
      {"inside the picture of part 1", {good.begin(), good.begin() + part0End + rectBytes + 20}, 1},
      {"after the rectangles of part 2", {good.begin(), good.begin() + part1End + rectBytes}, 2},
      {"length far past the end", StyleBytes(0, lyingLength), 1},
      {"length one byte past the end", StyleBytes(0, slightlyLonger), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto style = Load(c.bytes);
    // Even an empty or cut-short file gives a style, only with fewer whole parts.
    ASSERT_NE(style, nullptr);
    for (int part = 0; part < kPartsPerStyle; ++part) {
      if (part < c.soundParts) {
        ExpectGoodPart(*style, part);
      } else {
        EXPECT_TRUE(HasNoPieces(*style, part)) << "part " << part;
      }
    }
  }
}

TEST_F(StyleFileTest, APartWithoutAUsablePictureIsSkippedAndReadingGoesOn) {
  struct Case {
    const char* name;
    std::optional<int32_t> length;
    std::vector<uint8_t> picture;
  };
  const Case cases[] = {
      {"length 0", 0, {}},
      {"negative length", -5, {}},
      {"bytes that are no picture", std::nullopt, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PartSpec> parts = GoodParts();
    parts[1].picture = c.picture;
    parts[1].length = c.length;
    auto style = Load(StyleBytes(0, parts));
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(HasNoPieces(*style, 1));
    // Its rectangles still count for the minimum size.
    EXPECT_EQ(style->parts[1].rects[kTopRight].right, 20);
    for (int part : {0, 2, 3, 4}) ExpectGoodPart(*style, part);
  }
}

TEST_F(StyleFileTest, RectanglesThatAreEmptyOrLeaveThePictureGiveNoPiece) {
  std::vector<PartSpec> parts = GoodParts();
  // Each of the first six rectangles fails a different way: it is empty, reversed, one past the
  // picture, or so large that its size does not fit in 32 bits. The top and bottom edges keep
  // their valid kRects values.
  parts[0].rects[kTopLeft] = {3, 0, 3, 4};                     // no width
  parts[0].rects[kTopRight] = {15, 5, 20, 0};                  // reversed
  parts[0].rects[kBottomLeft] = {0, 16, 4, 21};                // one row below the picture
  parts[0].rects[kBottomRight] = {-1, 0, 5, 5};                // one column left of it
  parts[0].rects[kLeftEdge] = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};  // would be huge
  parts[0].rects[kRightEdge] = {INT32_MIN, 0, INT32_MAX, 1};
  auto style = Load(StyleBytes(0, parts));
  ASSERT_NE(style, nullptr);
  for (int piece = kTopLeft; piece <= kRightEdge; ++piece) {
    EXPECT_EQ(style->parts[0].pieces[piece], nullptr) << "piece " << piece;
  }
  EXPECT_NE(style->parts[0].pieces[kTopEdge], nullptr);
  EXPECT_NE(style->parts[0].pieces[kBottomEdge], nullptr);
  ExpectGoodPart(*style, 1);
  // The minimum size must still be computable from these rectangles without a fatal failure.
  EXPECT_NO_FATAL_FAILURE(style->MinimumWidth());
}

TEST_F(StyleFileTest, AnyOtherKindKeepsOnePictureWhole) {
  for (int32_t kind : {1, 7, -1}) {
    SCOPED_TRACE(kind);
    // Only part 0 belongs to such a file; whatever follows it is not read.
    auto style = Load(StyleBytes(kind, GoodParts()));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->kind, kStyleKindSingleMask);
    ASSERT_NE(style->picture, nullptr);
    EXPECT_EQ(Width(style->picture.get()), kPictureSide);
    EXPECT_EQ(PixelAt(style->picture.get(), 7, 3), PartPixel(0, 7, 3));
    for (int part = 0; part < kPartsPerStyle; ++part) EXPECT_TRUE(HasNoPieces(*style, part));
    // Parts 1 to 3 have no rectangles, each needing 2.
    EXPECT_EQ(style->MinimumWidth(), 2);
    EXPECT_EQ(style->MinimumHeight(), 2);
  }
}

TEST_F(StyleFileTest, AMissingFileGivesNoStyleAndLoadingLeavesNoScratchFile) {
  EXPECT_EQ(LoadStyleFile(folder_ + "/missing.tbs"), nullptr);
  auto style = Load(StyleBytes(0, GoodParts()));
  ASSERT_NE(style, nullptr);
  std::set<std::string> names;
  DIR* dir = opendir(folder_.c_str());
  ASSERT_NE(dir, nullptr);
  while (dirent* entry = readdir(dir)) names.insert(entry->d_name);
  closedir(dir);
  // The folder holds only the fixture itself, so loading left no extra file beside it.
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "fixture.tbs"}));
}

TEST_F(StyleFileTest, MinimumSizeTakesTheSmallestCornerNeedAndAtMost150) {
  struct Case {
    std::array<int, 4> cornerWidths;  // TL, TR, BL, BR of parts 0 to 3 alike
    int part2Scale;                   // part 2's corners are this many times larger
    int expected;
  };
  const Case cases[] = {
      {{10, 20, 5, 5}, 1, 12},     // the bottom pair is narrower
      {{60, 60, 70, 70}, 3, 122},  // the smallest part decides
      {{80, 80, 90, 90}, 1, 150},  // never more than 150
  };
  for (const Case& c : cases) {
    // The style is default-constructed with rectangles only and no pictures, because the minimum
    // size depends on the rectangles alone.
    ThumbnailStyle style;
    for (int part = 0; part < kPartsPerStyle; ++part) {
      const int scale = part == kPartShadow ? c.part2Scale : 1;
      for (int corner = 0; corner < 4; ++corner) {
        const int w = c.cornerWidths[corner] * scale;
        // Square corners let the same expected value serve for both width and height.
        style.parts[part].rects[corner] = {0, 0, w, w};
      }
    }
    EXPECT_EQ(style.MinimumWidth(), c.expected);
    EXPECT_EQ(style.MinimumHeight(), c.expected);
  }
}

}  // namespace
}  // namespace velmora::imaging
