// Built-in pictures and the drawing services, against the staged raster services.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/builtin_pictures.h"
#include "host/drawing_services.h"
#include "host/plugin_host.h"
#include "host/abi/alpha_over.h"

namespace velmora::host {
namespace {

// The function-local static runs the lambda once per process, so every test shares one host setup
// and one folder scan. If Raster() comes back null, each fixture's SetUp fails rather than
// dereferencing it.
RasterServices* StagedRaster() {
  static RasterServices* raster = [] {
    SetUpHost();
    ScanFolder(VELMORA_STAGE_DIR, "dmg");
    return Raster();
  }();
  return raster;
}

// Pictures are handed back to the raster services that created them rather than deleted directly.
// A null pointer is skipped.
struct FreePicture {
  void operator()(DibImage* picture) const {
    if (picture) StagedRaster()->FreeImage32(picture);
  }
};
using PicturePtr = std::unique_ptr<DibImage, FreePicture>;

class PicturesTest : public ::testing::Test {
 protected:
  // This assertion stops each test before any helper dereferences missing raster services.
  void SetUp() override { ASSERT_NE(StagedRaster(), nullptr) << "no raster services staged"; }

  // Every pixel of the new 32-bit picture gets the same packed value, for example 0xFF336699 for
  // an opaque source.
  static PicturePtr Make(int32_t width, int32_t height, uint32_t fill) {
    PicturePtr picture(StagedRaster()->CreateImage32(width, height, nullptr));
    StagedRaster()->FillImage32(picture.get(), fill);
    return picture;
  }
};

// Indexes the pixel array as row times width plus x and returns a reference, so tests can also
// write pixels. There is no bounds check; in a picture 130 pixels wide, (5, 3) is element 395.
uint32_t& At(DibImage* picture, int32_t x, int32_t row) {  // row 0 is the bottom
  return Pixels(picture)[static_cast<size_t>(row) * Width(picture) + x];
}

// Pixels are packed as 0xAARRGGBB, so red is bits 16 to 23.
uint32_t Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }

// An unreadable file gives an empty vector, which the callers' size assertions then catch.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// --- Built-in pictures ----------------------------------------------------------------

struct Listed {
  // first and last form an inclusive range of picture numbers that share one width and height.
  int32_t first, last, width, height;
};
// The numbers and sizes the windows rely on.
constexpr Listed kListed[] = {
    {137, 137, 100, 100}, {150, 150, 60, 22},   {152, 156, 15, 22}, {157, 159, 40, 41},
    {168, 168, 65, 9},    {169, 172, 9, 14},    {175, 182, 23, 23}, {183, 183, 15, 22},
    {185, 185, 159, 22},  {186, 186, 149, 22},  {187, 188, 14, 20}, {192, 192, 96, 96},
    {220, 220, 48, 48},   {222, 222, 32, 32},   {223, 223, 16, 16}, {236, 237, 113, 168},
    {244, 244, 66, 12},   {246, 246, 60, 28},   {248, 248, 5, 28},  {249, 249, 4, 27},
    {250, 250, 12, 11},   {253, 253, 12, 11},   {254, 254, 25, 5},  {255, 255, 28, 3},
    {260, 261, 22, 13},   {300, 300, 47, 47},   {301, 303, 48, 48}, {333, 333, 10, 10},
    {338, 340, 10, 10},   {351, 351, 364, 267},
};

// The ranges add up to 53 numbers. Matching kBuiltInPictureCount as well shows the table names
// every built-in picture.
TEST_F(PicturesTest, EveryListedPictureLoadsAtItsSize) {
  int count = 0;
  for (const Listed& range : kListed) {
    for (int32_t number = range.first; number <= range.last; ++number, ++count) {
      PicturePtr picture(LoadBuiltInPicture(number));
      ASSERT_NE(picture, nullptr) << number;
      EXPECT_EQ(Width(picture.get()), range.width) << number;
      EXPECT_EQ(Height(picture.get()), range.height) << number;
      // Each picture is decoded to 32 bits per pixel.
      EXPECT_EQ(picture->header.bitCount, 32) << number;
    }
  }
  EXPECT_EQ(count, 53);
  EXPECT_EQ(kBuiltInPictureCount, 53u);  // and no others
}

TEST_F(PicturesTest, UnknownNumbersAndOtherModulesGiveNothing) {
  // These are numbers just outside or between the listed ranges (136 and 138 around 137, the gap
  // at 151, 352 past the last), plus zero and negatives.
  for (int32_t number : {0, -1, 136, 138, 151, 184, 193, 221, 352, 1000}) {
    EXPECT_EQ(LoadBuiltInPicture(number), nullptr) << number;
    EXPECT_EQ(FindBuiltInPicture(number).bytes, nullptr) << number;
  }
  // A valid number still gives nothing when the second argument names another module.
  EXPECT_EQ(LoadBuiltInPicture(192, "GIF.pio"), nullptr);
}

TEST_F(PicturesTest, TheFirstStoredRowBecomesTheFirstMemoryRow) {
  const std::vector<uint8_t> file = ReadFile(VELMORA_BUILTIN_PICTURES_DIR "/192.tga");
  // The file must hold the 18-byte header and 96 x 96 x 4 = 36864 pixel bytes, with more bytes
  // after them.
  ASSERT_GT(file.size(), 18u + 96 * 96 * 4);
  PicturePtr picture(LoadBuiltInPicture(192));
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(Width(picture.get()), 96);
  ASSERT_EQ(Height(picture.get()), 96);
  // The first 384-byte row is checked on its own before the whole block, so a failure shows
  // whether the rows are flipped or the bytes differ.
  EXPECT_EQ(std::memcmp(Pixels(picture.get()), file.data() + 18, 96 * 4), 0);
  EXPECT_EQ(std::memcmp(Pixels(picture.get()), file.data() + 18, 96 * 96 * 4), 0);
  // The compiled-in bytes are the file.
  const BuiltInPictureBytes bytes = FindBuiltInPicture(192);
  // The embedded bytes, header and footer included, must equal the file on disk.
  ASSERT_EQ(bytes.size, file.size());
  EXPECT_EQ(std::memcmp(bytes.bytes, file.data(), file.size()), 0);
}

TEST_F(PicturesTest, TheFilesAreUncompressedBottomUpTrueColourWithTheVersion2Footer) {
  for (const Listed& range : kListed) {
    for (int32_t number = range.first; number <= range.last; ++number) {
      const std::vector<uint8_t> file =
          ReadFile(VELMORA_BUILTIN_PICTURES_DIR "/" + std::to_string(number) + ".tga");
      // For example, a 100 x 100 picture has 40000 pixel bytes, so its file must be 40044 bytes.
      const size_t pixels = size_t{4} * range.width * range.height;
      // The 26 trailing bytes are the TGA 2.0 footer: two 4-byte offsets and the 18-byte
      // signature.
      ASSERT_EQ(file.size(), 18 + pixels + 26) << number;
      EXPECT_EQ(file[0], 0) << number;  // no id
      EXPECT_EQ(file[1], 0) << number;  // no colour map
      EXPECT_EQ(file[2], 2) << number;  // uncompressed true colour
      EXPECT_EQ(file[16], 32) << number;
      EXPECT_EQ(file[17], 8) << number;  // alpha bits, bottom-left origin
      // Width and height are little-endian 16-bit fields at bytes 12 to 15.
      EXPECT_EQ(file[12] | file[13] << 8, range.width) << number;
      EXPECT_EQ(file[14] | file[15] << 8, range.height) << number;
      // The last 18 bytes are the signature with its terminating NUL. The explicit length keeps
      // that NUL in the compared string.
      const std::string footer(file.end() - 18, file.end());
      EXPECT_EQ(footer, std::string("TRUEVISION-XFILE.\0", 18)) << number;
    }
  }
}

// A hand-made 2 x 2 file: the bottom row is stored first.
std::vector<uint8_t> SmallTga() {
  // There is no footer here, so the decoder must accept a file of exactly 18 + 16 = 34 bytes.
  const uint32_t pixels[] = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
  std::vector<uint8_t> file(18 + sizeof pixels, 0);
  file[2] = 2;
  file[12] = 2;
  file[14] = 2;
  file[16] = 32;
  file[17] = 8;
  std::memcpy(file.data() + 18, pixels, sizeof pixels);
  return file;
}

// The first stored pixel lands at memory row 0 and its bytes are unchanged, so neither rows nor
// channels are reordered.
TEST_F(PicturesTest, DecodingKeepsTheRowsAndChannelsAsStored) {
  const std::vector<uint8_t> file = SmallTga();
  PicturePtr picture(DecodeBuiltInPicture(file.data(), file.size()));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(At(picture.get(), 0, 0), 0x11223344u);
  EXPECT_EQ(At(picture.get(), 1, 0), 0x55667788u);
  EXPECT_EQ(At(picture.get(), 0, 1), 0x99AABBCCu);
  EXPECT_EQ(At(picture.get(), 1, 1), 0xDDEEFF00u);
}

TEST_F(PicturesTest, OtherLayoutsAndShortFilesGiveNothing) {
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  // Each case changes one byte of the valid 2 x 2 file. Width 3 with 2 rows would need 24 pixel
  // bytes where only 16 are present. Bits 4 and 5 of byte 17 request right-to-left or top-down
  // order.
  const Case cases[] = {
      {"id field", 0, 4},          {"colour map", 1, 1},
      {"run-length coded", 2, 10}, {"colour-mapped", 2, 1},
      {"24 bits", 16, 24},         {"top-left origin", 17, 0x28},
      {"right-to-left", 17, 0x18}, {"zero width", 12, 0},
      {"zero height", 14, 0},      {"wider than the data", 12, 3},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = SmallTga();
    file[c.offset] = c.value;
    EXPECT_EQ(DecodeBuiltInPicture(file.data(), file.size()), nullptr) << c.what;
  }
  std::vector<uint8_t> file = SmallTga();
  // At 33 bytes the last pixel is one byte short.
  EXPECT_EQ(DecodeBuiltInPicture(file.data(), file.size() - 1), nullptr) << "one byte short";
  EXPECT_EQ(DecodeBuiltInPicture(file.data(), 17), nullptr) << "no whole header";
  EXPECT_EQ(DecodeBuiltInPicture(nullptr, 0), nullptr);
  // 65535 x 65535 x 4 = 17179344900 bytes is far beyond the 16 present and beyond any 32-bit size,
  // so nothing may be decoded.
  file[12] = 0xFF;
  file[13] = 0xFF;
  file[14] = 0xFF;
  file[15] = 0xFF;
  EXPECT_EQ(DecodeBuiltInPicture(file.data(), file.size()), nullptr) << "65535 x 65535";
}

// The corner pieces round a band into the panel by their red byte: 255 towards the
// band's inside corner, 0 at the outer corner.
TEST_F(PicturesTest, CornerPiecesHoldAQuarterCircleInTheRedByte) {
  // Each corner picture is 10 x 10. Number 333 has its outer corner at the top left, 338 at the
  // top right, 339 at the bottom left and 340 at the bottom right.
  struct Corner {
    int32_t number;
    int32_t outerX, outerRow;  // memory coordinates, row 0 at the bottom
  };
  for (const Corner& c :
       {Corner{333, 0, 9}, Corner{338, 9, 9}, Corner{339, 0, 0}, Corner{340, 9, 0}}) {
    PicturePtr picture(LoadBuiltInPicture(c.number));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Red(At(picture.get(), c.outerX, c.outerRow)), 0u) << c.number;
    // The pixel diagonally opposite the outer corner must be fully inside, at 255.
    EXPECT_EQ(Red(At(picture.get(), 9 - c.outerX, 9 - c.outerRow)), 255u) << c.number;
    // Where the arc meets the band's straight edges it is (all but a sliver) inside.
    const int32_t innerRow = 9 - c.outerRow;
    // This is the pixel at the far end of the outer edge row. The next check covers the outer edge
    // column.
    EXPECT_GE(Red(At(picture.get(), 9 - c.outerX, c.outerRow)), 250u) << c.number;
    EXPECT_GE(Red(At(picture.get(), c.outerX, innerRow)), 250u) << c.number;
    // And it rises monotonically from the outer corner to the inner one.
    for (int32_t step = 1; step < 10; ++step) {
      // Steps walk the diagonal from the outer corner inward. For 338, step 1 compares (8, 8)
      // against (9, 9).
      const int32_t x = c.outerX == 0 ? step : 9 - step;
      const int32_t row = c.outerRow == 0 ? step : 9 - step;
      const int32_t previousX = c.outerX == 0 ? step - 1 : 10 - step;
      const int32_t previousRow = c.outerRow == 0 ? step - 1 : 10 - step;
      EXPECT_GE(Red(At(picture.get(), x, row)), Red(At(picture.get(), previousX, previousRow)))
          << c.number << " step " << step;
    }
  }
}

// Picture 168 is 65 x 9. Columns 8 to 27 equal column 7 in all nine rows, so repeating column 7
// stretches the track without a visible join.
TEST_F(PicturesTest, TheSliderTrackRepeatsItsMiddleColumnsWithoutSeams) {
  PicturePtr track(LoadBuiltInPicture(168));
  ASSERT_NE(track, nullptr);
  for (int32_t row = 0; row < 9; ++row) {
    for (int32_t x = 8; x <= 27; ++x) {
      EXPECT_EQ(At(track.get(), x, row), At(track.get(), 7, row)) << x << "," << row;
    }
  }
}

// --- Colour values and single pixels --------------------------------------------------

TEST_F(PicturesTest, ColourValuesBecomeOpaquePixels) {
  struct Case {
    uint32_t value, pixel;
  };
  // A colour value keeps red in its low byte, while the pixel is 0xAARRGGBB with alpha forced to
  // 0xFF. The value's top byte is ignored, as 0x7F00FF00 shows. For example, 0x00AD7C41 gives red
  // 0x41, green 0x7C and blue 0xAD, which is 0xFF417CAD.
  for (const Case c : {Case{0x000000FF, 0xFFFF0000}, Case{0x00AD7C41, 0xFF417CAD},
                       Case{0x00FF0000, 0xFF0000FF}, Case{0x7F00FF00, 0xFF00FF00}}) {
    EXPECT_EQ(ColourValueToPixel(c.value), c.pixel) << std::hex << c.value;
  }
}

TEST_F(PicturesTest, PixelsAndFloatColours) {
  // The pixel's alpha of 0x80 still comes back as 1.0. Channels are scaled by exactly 0.003921569
  // (about 1/255), and the exact float comparison depends on that factor.
  const FloatColour colour = PixelToFloatColour(0x80FF4000);
  EXPECT_EQ(colour.red, 255.0f * 0.003921569f);
  EXPECT_EQ(colour.green, 64.0f * 0.003921569f);
  EXPECT_EQ(colour.blue, 0.0f);
  EXPECT_EQ(colour.alpha, 1.0f);

  struct Case {
    float red, green, blue;
    uint32_t value;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Red lands in bits 16 to 23 and blue in bits 0 to 7. 0.5 gives 0x7F because 127.5 is not
  // rounded up. 2.0 clamps to 255, and both -1.0 and NaN give 0.
  for (const Case c : {Case{1.0f, 0.5f, 0.0f, 0x00FF7F00}, Case{0.2f, 0.4f, 0.6f, 0x00336699},
                       Case{2.0f, -1.0f, nan, 0x00FF0000}}) {
    EXPECT_EQ(FloatColourToValue(c.red, c.green, c.blue), c.value) << std::hex << c.value;
  }
}

TEST_F(PicturesTest, BlendingOnePixelIsAlphaOver) {
  uint32_t destination = 0xFF000064;  // opaque, blue 100
  BlendPixel(&destination, 0x800000C8);
  EXPECT_EQ(destination, 0xFF000096u);  // (100 x 127 + 200 x 128) / 255 = 150
  // A destination with zero alpha is fully replaced by the source.
  destination = 0x00123456;
  BlendPixel(&destination, 0x40ABCDEF);
  EXPECT_EQ(destination, 0x40ABCDEFu);
  const uint32_t pairs[][2] = {{0x80102030, 0x40FFEEDD}, {0xC0000000, 0x00FFFFFF}};
  for (const auto& pair : pairs) {
    // Each pair is run through BlendPixel and through the AlphaOver reference rule, and the two
    // results must agree.
    uint32_t mine = pair[0], rule = pair[0];
    BlendPixel(&mine, pair[1]);
    AlphaOver(rule, pair[1]);
    EXPECT_EQ(mine, rule);
  }
  // A null destination must be tolerated.
  BlendPixel(nullptr, 0xFFFFFFFF);
}

// --- Fitted copies --------------------------------------------------------------------

TEST_F(PicturesTest, FittedCopiesKeepTheProportions) {
  // The smaller of the two box-to-picture ratios scales both sides, enlarging as well as
  // shrinking. 400 x 300 in 100 x 100 gives 0.25, so 100 x 75. 30 x 1000 in 50 x 50 gives 0.05, so
  // 1.5 x 50, truncated to 1 x 50.
  struct Case {
    int32_t width, height, boxWidth, boxHeight, expectedWidth, expectedHeight;
  };
  const Case cases[] = {
      {400, 300, 100, 100, 100, 75}, {400, 300, 100, 1000, 100, 75},
      {300, 400, 100, 100, 75, 100}, {300, 400, 1000, 100, 75, 100},
      {100, 50, 300, 300, 300, 150}, {400, 300, 400, 300, 400, 300},
      {30, 1000, 50, 50, 1, 50},
  };
  for (const Case& c : cases) {
    PicturePtr source = Make(c.width, c.height, 0xFF336699);
    for (bool interpolate : {false, true}) {
      PicturePtr fitted(FittedCopy(source.get(), c.boxWidth, c.boxHeight, interpolate));
      ASSERT_NE(fitted, nullptr) << c.width << "x" << c.height << " in " << c.boxWidth << "x"
                                 << c.boxHeight;
      EXPECT_EQ(Width(fitted.get()), c.expectedWidth) << c.boxWidth << "x" << c.boxHeight;
      EXPECT_EQ(Height(fitted.get()), c.expectedHeight) << c.boxWidth << "x" << c.boxHeight;
    }
  }
}

TEST_F(PicturesTest, EmptyFitsGiveNothing) {
  PicturePtr source = Make(400, 300, 0xFF000000);
  struct Box {
    int32_t width, height;
  };
  // For Box{1, 1000}, 400 x 300 scales by 1/400 to 1 x 0.75, and the zero height gives nothing.
  for (const Box box : {Box{0, 0}, Box{0, 100}, Box{100, 0}, Box{-5, -5}, Box{1, 1000}}) {
    for (bool interpolate : {false, true}) {
      EXPECT_EQ(FittedCopy(source.get(), box.width, box.height, interpolate), nullptr)
          << box.width << "x" << box.height;
    }
  }
  EXPECT_EQ(FittedCopy(nullptr, 100, 100, false), nullptr);
  // A zero-width picture may not be created at all, so it is only fitted when it exists.
  PicturePtr empty(StagedRaster()->CreateImage32(0, 10, nullptr));
  if (empty) {
    EXPECT_EQ(FittedCopy(empty.get(), 100, 100, false), nullptr);
  }
}

// --- Tinting --------------------------------------------------------------------------

TEST_F(PicturesTest, TintingRunsFromBlackThroughTheColourToWhite) {
  const uint32_t panel = 0x00AD7C41;  // red 65, green 124, blue 173
  for (uint32_t colour : {panel, 0x000000FFu, 0x00FFFFFFu, 0x00000000u}) {
    PicturePtr picture = Make(4, 1, 0);
    At(picture.get(), 0, 0) = 0xFFFF0000;  // red 255
    At(picture.get(), 1, 0) = 0x8000FFFF;  // red 0
    At(picture.get(), 2, 0) = 0x20FF1234;
    At(picture.get(), 3, 0) = 0x00C01234;  // red 192: the colour itself
    // The red byte chooses the shade: 0 gives black, 255 gives white and 192 gives the colour
    // itself. Alpha is kept, and green and blue are ignored, as pixel 2 shows.
    TintPicture(picture.get(), colour);
    EXPECT_EQ(At(picture.get(), 0, 0), 0xFFFFFFFFu) << std::hex << colour;
    EXPECT_EQ(At(picture.get(), 1, 0), 0x80000000u) << std::hex << colour;
    EXPECT_EQ(At(picture.get(), 2, 0), 0x20FFFFFFu) << std::hex << colour;
    const uint32_t tinted = At(picture.get(), 3, 0);
    const uint32_t expected = ColourValueToPixel(colour);
    // Pixel 3 had alpha 0, and tinting keeps it. The three colour bytes are then allowed to be off
    // by one from the colour.
    EXPECT_EQ(tinted >> 24, 0u);
    for (int shift : {0, 8, 16}) {
      const int got = static_cast<int>((tinted >> shift) & 0xFF);
      const int want = static_cast<int>((expected >> shift) & 0xFF);
      EXPECT_NEAR(got, want, 1) << std::hex << colour << " byte " << shift / 8;
    }
  }
  // A null picture must be tolerated.
  TintPicture(nullptr, panel);
}

// --- Checkerboard underlay ------------------------------------------------------------

class CheckerboardTest : public PicturesTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(CheckerboardTest, TileRowsEndAtTheTopAndTheBottomRowIsCut) {
  const int32_t height = GetParam();
  const int32_t width = 130;
  PicturePtr tile(LoadBuiltInPicture(192));
  ASSERT_NE(tile, nullptr);
  // With the tile made fully opaque, the expected pixels are an opaque checkerboard.
  StagedRaster()->SetAlphaChannel(tile.get(), 255);

  PicturePtr picture = Make(width, height, 0x00000000);  // fully transparent
  At(picture.get(), 5, 3) = 0xFF123456;                  // opaque
  At(picture.get(), 100, height - 1) = 0x80FF0000;       // half covered
  LayOverCheckerboard(picture.get());

  // Memory row r shows tile row (r - first) mod 96, first = H - 96 (n + 1) unless 96 | H.
  const int32_t first = height % 96 == 0 ? 0 : height - 96 * (height / 96 + 1);
  for (int32_t row = 0; row < height; ++row) {
    const int32_t tileRow = ((row - first) % 96 + 96) % 96;
    for (int32_t x = 0; x < width; ++x) {
      // The tile repeats from x = 0, so x = 100 shows tile column 4.
      uint32_t expected = At(tile.get(), x % 96, tileRow);
      if (x == 5 && row == 3) expected = 0xFF123456;
      // The half-covered pixel is the picture's own pixel blended over the tile, not the tile over
      // it.
      if (x == 100 && row == height - 1) AlphaOver(expected, 0x80FF0000);
      ASSERT_EQ(At(picture.get(), x, row), expected) << "x " << x << " row " << row;
    }
  }
  // The top row shows the tile's top row whatever the height.
  for (int32_t x = 0; x < 96; ++x) {
    EXPECT_EQ(At(picture.get(), x, height - 1), At(tile.get(), x, 95));
  }
}

// Two heights are whole multiples of the 96-row tile, and three are not, one of them shorter than
// a tile.
INSTANTIATE_TEST_SUITE_P(Heights, CheckerboardTest, ::testing::Values(96, 192, 100, 250, 7));

TEST_F(PicturesTest, CheckerboardLeavesNothingToDoWithoutAPicture) {
  // Both a null picture and an empty one must pass without effect.
  LayOverCheckerboard(nullptr);
  PicturePtr empty(StagedRaster()->CreateImage32(0, 0, nullptr));
  if (empty) LayOverCheckerboard(empty.get());
}

}  // namespace
}  // namespace velmora::host
