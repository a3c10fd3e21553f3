// Icon files: every bit count against ImageMagick's own decoding, choosing an entry, and
// directories and headers that lie.
#include "imaging/watermark/icon_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::imaging::watermark {
namespace {

std::string Fixture(const std::string& name) {
  return std::string(VELMORA_SOURCE_DIR) + "/tests/watermark/fixtures/" + name;
}

// Reads the whole file as raw bytes; a missing file gives an empty vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(IconEntries, EveryBitCountMatchesTheReferenceDecoding) {
  for (const char* bits : {"1", "4", "8", "24", "32"}) {
    SCOPED_TRACE(std::string(bits) + " bits");
    auto file = OpenIconFile(Fixture(std::string("icon") + bits + ".ico"));
    ASSERT_TRUE(file);
    const auto picture = DecodeIconEntry(*file, 0);
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->width, 6);
    ASSERT_EQ(picture->height, 4);
    // The reference is RGBA, top row first; the picture is bottom row first.
    const std::vector<uint8_t> rgba = ReadAll(Fixture(std::string("icon") + bits + ".rgba"));
    // 6 by 4 pixels at four bytes (R, G, B, A) each gives 96 bytes.
    ASSERT_EQ(rgba.size(), 6u * 4 * 4);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) {
        const uint8_t* expected = &rgba[(y * 6 + x) * 4];
        // The picture stores rows bottom first, so top row y maps to row 3 - y. For y = 0 and x =
        // 2, that is index 18 + 2 = 20.
        const uint32_t pixel = picture->pixels[(3 - y) * 6 + x];
        EXPECT_EQ(pixel >> 24, expected[3]) << "alpha at " << x << "," << y;
        if (expected[3] == 0) continue;  // the colour under a mask bit is not shown
        // Masking with 0xFFFFFF drops the alpha byte, and MakePixel with alpha 0 builds the colour
        // part alone for the comparison.
        EXPECT_EQ(pixel & 0xFFFFFF, MakePixel(expected[0], expected[1], expected[2], 0))
            << "colour at " << x << "," << y;
      }
    }
  }
}

TEST(IconEntries, MaskHidesOnlyTheTopLeftPixel) {
  // The fixtures hide the top-left pixel through the AND mask (32 bits: through alpha).
  for (const char* bits : {"1", "4", "8", "24", "32"}) {
    auto file = OpenIconFile(Fixture(std::string("icon") + bits + ".ico"));
    ASSERT_TRUE(file);
    const auto picture = DecodeIconEntry(*file, 0);
    ASSERT_TRUE(picture.has_value());
    // Index 18 is the top-left pixel in bottom-first storage and must be transparent. Its right
    // neighbour (19) and the bottom-left pixel (0) must stay opaque.
    EXPECT_EQ(picture->pixels[3 * 6 + 0] >> 24, 0u) << bits << " bits";
    EXPECT_EQ(picture->pixels[3 * 6 + 1] >> 24, 255u) << bits << " bits";
    EXPECT_EQ(picture->pixels[0] >> 24, 255u) << bits << " bits";
  }
}

TEST(IconEntries, IndexChoosesTheEntryAndFallsBackToTheFirst) {
  auto file = OpenIconFile(Fixture("several.ico"));
  ASSERT_TRUE(file);
  struct Case {
    int32_t index;
    int32_t width;  // 0: no picture
  };
  // Entry 4 is 256 wide and yields nothing. Indices 5, -1 and 99999 fall back to the first entry,
  // which is 16 wide.
  const Case cases[] = {{0, 16}, {1, 32}, {2, 32}, {4, 0}, {5, 16}, {-1, 16}, {99999, 16}};
  for (const auto& c : cases) {
    const auto picture = DecodeIconEntry(*file, c.index);
    if (c.width == 0) {
      EXPECT_FALSE(picture.has_value()) << "a 256-wide entry (width byte 0) gives nothing";
    } else {
      ASSERT_TRUE(picture.has_value()) << "index " << c.index;
      EXPECT_EQ(picture->width, c.width) << "index " << c.index;
    }
  }
  // Entry 2 is red with half of blue drawn over it at (3, 3) from the top.
  const auto entry = DecodeIconEntry(*file, 2);
  ASSERT_TRUE(entry.has_value());
  // (31 - 3) * 32 + 3 = 899 is column 3, row 3 from the top, of the 32-high bottom-first picture:
  // half blue over red gives 128, 0, 127.
  EXPECT_EQ(entry->pixels[(31 - 3) * 32 + 3], MakePixel(128, 0, 127, 255));
  EXPECT_EQ(entry->pixels[0], MakePixel(255, 0, 0, 255));
}

// A small icon built in memory: one 2 x 2 entry of `bits` bits, every part editable.
struct IconBuilder {
  std::vector<uint8_t> bytes;
  // The bytes are built in order. First comes a 6-byte directory header (reserved 0, type 1, one
  // entry), then a 16-byte entry: width, height, colour count 0, reserved, planes 1, bits, size
  // (patched below) and offset 22. Next is a 40-byte bitmap header whose height is doubled to
  // cover the colour and mask rows. Its last six fields are zero, so the colours-used field at
  // header offset 32 is 0.
  explicit IconBuilder(uint16_t bits = 24, uint8_t width = 2, uint8_t height = 2) {
    Put16(0), Put16(1), Put16(1);
    bytes.insert(bytes.end(), {width, height, 0, 0});
    Put16(1), Put16(bits), Put32(0), Put32(22);
    Put32(40), Put32(width), Put32(height * 2u), Put16(1), Put16(bits);
    for (int i = 0; i < 6; ++i) Put32(0);
    if (bits <= 8) {
      // With colours used at 0, the palette holds 1 << bits entries. Each entry is stored as the
      // bytes 00 00 FF 00, which reads as blue 0, green 0, red 255.
      for (uint32_t i = 0; i < (1u << bits); ++i) Put32(0x00FF0000);  // red
    }
    // Rows are padded to 4 bytes. At width 2 and 24 bits, the colour stride is (48 + 31) / 32 * 4
    // = 8 and the mask stride is 4, so two rows add 24 zero bytes.
    const uint32_t colourStride = ((width * bits + 31) / 32) * 4;
    const uint32_t maskStride = ((width + 31u) / 32) * 4;
    bytes.resize(bytes.size() + (colourStride + maskStride) * height, 0);
    // Byte 14 is the entry's size field (6 + 8). It counts everything after the 22 bytes of
    // directory.
    const uint32_t size = static_cast<uint32_t>(bytes.size() - 22);
    std::memcpy(&bytes[14], &size, 4);
  }
  void Put16(uint16_t v) { bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); }
  void Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  void Set16(size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); }
  void Set32(size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
  // Each call wraps the current bytes anew, so edits made by a case before decoding are seen.
  std::optional<IconPicture> Decode(int32_t index = 0) {
    auto source = IconBytesInMemory(bytes);
    return DecodeIconEntry(*source, index);
  }
};

// The entry count sits at byte 4, the first entry's data offset at 6 + 12 = 18, and the bitmap
// header at 22.
constexpr size_t kCountAt = 4, kOffsetAt = 18, kHeaderAt = 22;

TEST(IconEntries, LyingFilesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(IconBuilder&)> lie;
  };
  const Case cases[] = {
      {"no entries", [](IconBuilder& b) { b.Set16(kCountAt, 0); }},
      {"more entries than the file holds", [](IconBuilder& b) { b.Set16(kCountAt, 65535); }},
      {"data offset past the end", [](IconBuilder& b) { b.Set32(kOffsetAt, 0xFFFFFFF0); }},
      {"bitmap header cut short", [](IconBuilder& b) { b.Set32(kOffsetAt, b.bytes.size() - 20); }},
      {"header size below 40", [](IconBuilder& b) { b.Set32(kHeaderAt, 12); }},
      {"pixels cut short", [](IconBuilder& b) { b.bytes.resize(b.bytes.size() - 9); }},
      {"huge palette",
       [](IconBuilder& b) {
         b = IconBuilder(4);
         // Header offset 32 is colours used; about two billion entries cannot fit in the file.
         b.Set32(kHeaderAt + 32, 0x7FFFFFFF);
       }},
      {"palette cut short",
       [](IconBuilder& b) {
         b = IconBuilder(8);
         // An 8-bit palette needs 256 * 4 = 1024 bytes, but only 100 remain after the header.
         b.bytes.resize(kHeaderAt + 40 + 100);
       }},
      {"header only", [](IconBuilder& b) { b.bytes.resize(6); }},
      {"empty file", [](IconBuilder& b) { b.bytes.clear(); }},
  };
  for (const auto& c : cases) {
    IconBuilder builder;
    c.lie(builder);
    EXPECT_FALSE(builder.Decode().has_value()) << c.name;
  }
}

// The logo keeps the grey fill; the file commands see that the pixels are not the
// entry's own, and why.
TEST(IconEntries, UnknownBitCountKeepsTheGreyFill) {
  IconBuilder builder(16);
  const auto picture = builder.Decode();
  ASSERT_TRUE(picture.has_value());
  for (uint32_t pixel : picture->pixels) EXPECT_EQ(pixel, kIconBackground);
  // Unsupported bit counts still yield a picture, marked as not decoded and carrying the reason.
  EXPECT_FALSE(picture->decoded);
  EXPECT_EQ(picture->problem, "16-bit bitmaps are not supported");
}

TEST(IconEntries, ShortPaletteReadsAsBlackNotPastTheTable) {
  // Two palette entries declared for 4 bits; pixel index 15 has no colour.
  IconBuilder builder(4);
  // Declaring two colours shrinks the palette to 8 bytes, so the pixel data starts at 22 + 40 + 8
  // = 70.
  builder.Set32(kHeaderAt + 32, 2);
  const size_t pixels = kHeaderAt + 40 + 2 * 4;
  // At 4 bits, the high nibble is the left pixel, so 0xF1 gives index 15 at pixels[0] and index 1
  // at pixels[1].
  builder.bytes[pixels] = 0xF1;  // bottom row: index 15, then index 1 (red)
  const auto picture = builder.Decode();
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->pixels[0], MakePixel(0, 0, 0, 255));
  EXPECT_EQ(picture->pixels[1], MakePixel(255, 0, 0, 255));
}

TEST(PickIconEntry, LargestThenDeepestFirstOnTies) {
  EXPECT_EQ(PickIconEntry(Fixture("several.ico")), 2);
  EXPECT_EQ(PickIconEntry(Fixture("icon8.ico")), 0);
  // A missing file gives 0, while a readable directory with no entries gives -1.
  EXPECT_EQ(PickIconEntry(Fixture("no such file.ico")), 0);

  // Directories written by hand: width, height and the header's bit count per entry.
  struct Entry {
    uint8_t width, height;
    uint16_t bits;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    int32_t expected;
  };
  const Case cases[] = {
      {"no entries", {}, -1},
      {"deeper wins", {{32, 32, 8}, {32, 32, 32}, {16, 16, 32}}, 1},
      {"first of equals", {{16, 16, 4}, {32, 32, 24}, {32, 32, 24}}, 1},
      {"widest and highest are different entries", {{32, 16, 32}, {16, 32, 32}, {8, 8, 32}}, 1},
      {"last raise wins", {{16, 32, 32}, {8, 8, 32}, {32, 16, 32}}, 2},
  };
  for (const auto& c : cases) {
    // Reserved 0, type 1, then the count; only its low byte is set, which is enough for these few
    // entries.
    std::vector<uint8_t> bytes = {0, 0, 1, 0, uint8_t(c.entries.size()), 0};
    // Bitmap headers follow the directory 40 bytes apart. With three entries they start at 54, 94
    // and 134.
    const uint32_t headers = 6 + 16 * static_cast<uint32_t>(c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const uint32_t offset = headers + 40 * static_cast<uint32_t>(i);
      // The directory's own bit count bytes are 0, so depth can come only from the bitmap header.
      // The size is 40, and only the offset's two low bytes are set.
      bytes.insert(bytes.end(), {c.entries[i].width, c.entries[i].height, 0, 0, 1, 0, 0, 0, 40, 0,
                                 0, 0, uint8_t(offset), uint8_t(offset >> 8), 0, 0});
    }
    for (const auto& entry : c.entries) {
      std::vector<uint8_t> header(40, 0);
      header[0] = 40;
      // Byte 14 of the bitmap header is its bit count.
      header[14] = uint8_t(entry.bits);
      bytes.insert(bytes.end(), header.begin(), header.end());
    }
    auto source = IconBytesInMemory(bytes);
    // The cases fix the choice: with equal sizes the deeper entry wins, and the first of equal
    // entries wins. Where width and height peak in different entries, the later of them wins.
    EXPECT_EQ(PickIconEntry(*source), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace velmora::imaging::watermark
