/*
 * Builds bitmap info headers, colour tables and pixel rows for each supported depth, and checks
 * the 32- and 24-bit conversions in both byte orders. rgbOrder 1 results equal rgbOrder 0 results
 * with the lowest and third bytes exchanged. The packed form, with the table right after the
 * header, must give the same pixels. Compressed bits, unhandled depths, a negative height and an
 * oversized header are checked for their stated results.
 */
#include "plugins/rasterkit/dib_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/rasterkit/picture_fixture.h"

namespace velmora::rasterkit {
namespace {

using testing::Picture;
using testing::Picture24;

// Builds a 40-byte header with one plane. colours becomes the colours-used count, where 0 means a
// full table for indexed depths.
BitmapInfoHeader Header(int32_t width, int32_t height, uint16_t bits, uint32_t colours = 0,
                        uint32_t compression = 0) {
  BitmapInfoHeader h{};
  h.size = 40;
  h.width = width;
  h.height = height;
  h.planes = 1;
  h.bitCount = bits;
  h.compression = compression;
  h.clrUsed = colours;
  return h;
}

// Colour table entries (blue, green, red, reserved) for index i: (i, 2i, 3i).
std::vector<uint8_t> Table(size_t entries) {
  std::vector<uint8_t> table;
  for (size_t i = 0; i < entries; ++i) {
    table.insert(table.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i),
                               static_cast<uint8_t>(3 * i), 0});
  }
  return table;
}

// The pixel that table entry i should become in order 0: red 3i, green 2i, blue i, each kept to a
// byte.
uint32_t Entry(uint32_t i) { return MakePixel((3 * i) & 0xff, (2 * i) & 0xff, i & 0xff); }

// tableAndBits is the colour table followed directly by the padded pixel rows.
struct DibCase {
  const char* name;
  BitmapInfoHeader header;
  std::vector<uint8_t> tableAndBits;
  std::vector<uint32_t> expected;     // rgbOrder 0
  std::vector<uint32_t> expectedRgb;  // rgbOrder 1
};

// Exchanges bits 0–7 with bits 16–23 and keeps green and alpha, giving the order-1 expectation.
uint32_t Swap(uint32_t p) { return (p & 0xff00ff00u) | ((p >> 16) & 0xff) | ((p & 0xff) << 16); }

std::vector<uint32_t> Swapped(const std::vector<uint32_t>& pixels) {
  std::vector<uint32_t> out;
  for (uint32_t p : pixels) out.push_back(Swap(p));
  return out;
}

std::vector<DibCase> Cases() {
  std::vector<DibCase> cases;
  auto add = [&](const char* name, BitmapInfoHeader header, std::vector<uint8_t> table,
                 std::vector<uint8_t> bits, std::vector<uint32_t> expected) {
    // The pixel rows follow the colour table directly, so a single pointer reaches both.
    table.insert(table.end(), bits.begin(), bits.end());
    auto rgb = Swapped(expected);
    cases.push_back({name, header, table, expected, rgb});
  };
  // 3 × 2, 4 bits, 16 colours: rows of 2 bytes padded to 4; the odd last pixel uses the
  // high half of its byte.
  add("4 bits", Header(3, 2, 4), Table(16), {0x12, 0x3f, 0, 0, 0xfe, 0xd0, 0, 0},
      {Entry(1), Entry(2), Entry(3), Entry(15), Entry(14), Entry(13)});
  // 8 bits with colours used 0: 256 entries, bits right after them.
  add("8 bits, full table", Header(2, 1, 8), Table(256), {200, 255, 0, 0},
      {Entry(200), Entry(255)});
  // Colours used 2: indexes past the table are transparent black.
  add("8 bits, two colours", Header(3, 1, 8, 2), Table(2), {1, 2, 255, 0}, {Entry(1), 0, 0});
  // 0x7fff has all three 5-bit fields set to 31, and 31 × 8 = 248. 0x7c1f sets only the red and
  // blue fields.
  add("16 bits", Header(2, 1, 16), {}, {0xff, 0x7f, 0x1f, 0x7c},
      {MakePixel(248, 248, 248), MakePixel(248, 0, 248)});
  // 0x7c00 is only red and 0x03e0 is only green. Each one-pixel row is padded to 4 bytes.
  add("16 bits, channels apart", Header(1, 2, 16), {}, {0x00, 0x7c, 0, 0, 0xe0, 0x03, 0, 0},
      {MakePixel(248, 0, 0), MakePixel(0, 248, 0)});
  // Each pixel is stored as blue, green, red, and each row is padded to 4 bytes.
  add("24 bits", Header(1, 2, 24), {}, {1, 2, 3, 0, 4, 5, 6, 0},
      {MakePixel(3, 2, 1), MakePixel(6, 5, 4)});
  // The fourth byte is kept as alpha, so bytes 1, 2, 3, 4 become 0x04030201.
  add("32 bits keep alpha", Header(2, 1, 32), {}, {1, 2, 3, 4, 5, 6, 7, 0},
      {0x04030201u, 0x00070605u});
  return cases;
}

TEST(DibConversionTest, ConvertsEveryDepthInBothByteOrders) {
  for (const DibCase& c : Cases()) {
    for (int32_t order : {0, 1}) {
      const auto& expected = order == 0 ? c.expected : c.expectedRgb;
      Picture picture(Services()->DibToImage32(&c.header, c.tableAndBits.data(), nullptr, order));
      ASSERT_NE(picture, nullptr) << c.name;
      EXPECT_EQ(testing::AllPixels(picture.get()), expected) << c.name << " order " << order;

      Picture24 picture24(
          Services()->DibToImage24(&c.header, c.tableAndBits.data(), nullptr, order));
      ASSERT_NE(picture24, nullptr);
      const int32_t width = c.header.width;
      for (size_t i = 0; i < expected.size(); ++i) {
        // Converts the flat pixel index into a row and a column of the 24-bit picture.
        const size_t y = i / width, x = i % width;
        const uint8_t* p = Bytes(picture24.get()) + y * Row24Bytes(width) + 3 * x;
        // The 24-bit bytes, lowest first, must equal the low three bytes of the 32-bit
        // expectation.
        EXPECT_EQ(p[0] | (p[1] << 8) | (p[2] << 16), static_cast<int>(expected[i] & 0xffffff))
            << c.name << " order " << order << " pixel " << i;
      }
    }
  }
}

TEST(DibConversionTest, PackedBitmapReadsItsTableAfterTheHeader) {
  for (const DibCase& c : Cases()) {
    std::vector<uint8_t> packed(sizeof(BitmapInfoHeader));
    std::memcpy(packed.data(), &c.header, sizeof c.header);
    packed.insert(packed.end(), c.tableAndBits.begin(), c.tableAndBits.end());
    Picture target(Services()->CreateImage32(4, 4, nullptr));
    // The 4 × 4 target is returned and reshaped to the header's size.
    EXPECT_EQ(Services()->PackedDibToImage32(packed.data(), target.get()), target.get());
    EXPECT_EQ(target->header.width, c.header.width);
    EXPECT_EQ(testing::AllPixels(target.get()), c.expected) << c.name;
  }
}

TEST(DibConversionTest, CompressedAndUnknownDepths) {
  const uint8_t bits[16] = {0xff, 0xff, 0xff, 0xff};
  // Compression 1 is not decoded: the 32-bit result is opaque black and the 24-bit result is zero
  // bytes.
  const BitmapInfoHeader compressed = Header(2, 2, 8, 0, 1);
  Picture picture(Services()->DibToImage32(&compressed, bits, nullptr, 0));
  EXPECT_EQ(testing::AllPixels(picture.get()), std::vector<uint32_t>(4, 0xff000000u));
  Picture24 picture24(Services()->DibToImage24(&compressed, bits, nullptr, 0));
  EXPECT_EQ(Bytes(picture24.get())[0], 0);

  // One bit per pixel is not converted: the pixels stay as allocated.
  Picture target = testing::MakePicture(2, 2, 0x12345678u);
  const BitmapInfoHeader oneBit = Header(2, 2, 1);
  // The target is still returned, with its pixels left as they were.
  EXPECT_EQ(Services()->DibToImage32(&oneBit, bits, target.get(), 0), target.get());
  EXPECT_EQ(testing::AllPixels(target.get()), std::vector<uint32_t>(4, 0x12345678u));

  // A negative height is refused with nullptr.
  const BitmapInfoHeader negative = Header(2, -2, 24);
  EXPECT_EQ(Services()->DibToImage32(&negative, bits, nullptr, 0), nullptr);
  // 2^20 × 2^20 pixels is refused with nullptr.
  const BitmapInfoHeader huge = Header(1 << 20, 1 << 20, 24);
  EXPECT_EQ(Services()->DibToImage32(&huge, bits, nullptr, 0), nullptr);
}

}  // namespace
}  // namespace velmora::rasterkit
