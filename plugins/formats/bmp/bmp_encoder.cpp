/*
 * Builds whole BMP files in memory from pixels that are already bottom-up. Each encoder checks its
 * input first and returns an empty vector on a mismatch. It then writes the shared headers through
 * WriteHeaders, and after that any masks or colour table and the padded pixel rows, in that order.
 * The header's offsets and sizes are computed up front from the stride and table size, so they
 * must agree with what the loops later append.
 */
#include "plugins/formats/bmp/bmp_encoder.h"

#include "plugins/formats/bmp/bmp_format.h"
#include "plugins/formats/picture_codec/byte_writer.h"

namespace velmora::formats::bmp {
namespace {

using formats::picture_codec::ByteWriter;
using formats::picture_codec::Picture;

constexpr int32_t kPixelsPerMetre = 2835;  // 72 dots per inch

// Each row is padded to a multiple of 4 bytes: width 5 at 24 bits is 120 bits, and (120 + 31) / 32
// * 4 gives 16 bytes.
size_t RowStride(int64_t width, uint32_t bits) {
  return static_cast<size_t>((width * bits + 31) / 32 * 4);
}

// File header and the first 40 bytes every info header shares.
void WriteHeaders(ByteWriter& out, uint32_t headerSize, int32_t width, int32_t height,
                  uint32_t bits, uint32_t compression, uint32_t paletteBytes, size_t imageBytes,
                  uint32_t coloursUsed) {
  // With no colour table the pixels start at 14 + 40 = 54. An 8-bit file with 256 colours adds
  // 1024, giving 1078.
  const uint32_t pixelOffset = kFileHeaderSize + headerSize + paletteBytes;
  out.U8('B');
  out.U8('M');
  // The total file size: the pixel offset plus the padded image bytes.
  out.U32LE(static_cast<uint32_t>(pixelOffset + imageBytes));
  out.U32LE(0);
  out.U32LE(pixelOffset);
  out.U32LE(headerSize);
  out.U32LE(static_cast<uint32_t>(width));
  // A positive height tells readers the rows are stored bottom-up.
  out.U32LE(static_cast<uint32_t>(height));
  // The plane count, always 1.
  out.U16LE(1);
  out.U16LE(bits);
  out.U32LE(compression);
  out.U32LE(static_cast<uint32_t>(imageBytes));
  out.U32LE(kPixelsPerMetre);
  out.U32LE(kPixelsPerMetre);
  out.U32LE(coloursUsed);
  // The important-colours count, where 0 means all.
  out.U32LE(0);
}

// The pixel count must equal width times height so that every row pointer stays inside the vector,
// and the size limit is the one the decoder also applies.
bool IsWritable(const Picture& picture) {
  return formats::picture_codec::IsDecodableSize(picture.width, picture.height) &&
         picture.pixels.size() == static_cast<size_t>(picture.width) * picture.height;
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const Picture& picture) {
  if (!IsWritable(picture)) return {};
  const size_t stride = RowStride(picture.width, 24);
  std::vector<uint8_t> bytes;
  bytes.reserve(kFileHeaderSize + kInfoHeaderSize + stride * picture.height);
  ByteWriter out(bytes);
  WriteHeaders(out, kInfoHeaderSize, picture.width, picture.height, 24, kCompressionRgb, 0,
               stride * picture.height, 0);
  // Picture rows are bottom-up already, as the file wants them.
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint32_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
    for (int32_t x = 0; x < picture.width; ++x) {
      // The low byte is blue, then green, then red, the same layout the masks in EncodeBmp32
      // describe.
      out.U8(row[x]);
      out.U8(row[x] >> 8);
      out.U8(row[x] >> 16);
    }
    // Width 5 gives a stride of 16 and 15 pixel bytes, so one zero byte pads the row.
    out.Zeros(stride - 3 * static_cast<size_t>(picture.width));
  }
  return bytes;
}

std::vector<uint8_t> EncodeBmp32(const Picture& picture) {
  if (!IsWritable(picture)) return {};
  // A 32-bit row is always a multiple of 4 bytes, so no padding is needed and the image is 4 bytes
  // a pixel.
  const size_t imageBytes = 4 * picture.pixels.size();
  std::vector<uint8_t> bytes;
  bytes.reserve(kFileHeaderSize + kV4HeaderSize + imageBytes);
  ByteWriter out(bytes);
  // The 108-byte header is the 40 shared bytes plus the four masks (16), the colour space (4), the
  // end points (36) and the gamma values (12) written below.
  WriteHeaders(out, kV4HeaderSize, picture.width, picture.height, 32, kCompressionBitFields, 0,
               imageBytes, 0);
  out.U32LE(0x00ff0000);  // red
  out.U32LE(0x0000ff00);  // green
  out.U32LE(0x000000ff);  // blue
  out.U32LE(0xff000000);  // alpha
  out.U32LE(kColourSpaceSrgb);
  out.Zeros(36 + 12);  // end points and gamma, unused with sRGB
  for (uint32_t pixel : picture.pixels) out.U32LE(pixel);
  return bytes;
}

std::vector<uint8_t> EncodeBmp8(int32_t width, int32_t height, std::span<const uint32_t> palette,
                                std::span<const uint8_t> indexes) {
  // The table must hold between 1 and 256 colours, and there must be one index per pixel.
  if (!formats::picture_codec::IsDecodableSize(width, height) || palette.empty() || palette.size() > 256 ||
      indexes.size() != static_cast<size_t>(width) * height) {
    return {};
  }
  const size_t stride = RowStride(width, 8);
  const auto paletteBytes = static_cast<uint32_t>(4 * palette.size());
  std::vector<uint8_t> bytes;
  bytes.reserve(kFileHeaderSize + kInfoHeaderSize + paletteBytes + stride * height);
  ByteWriter out(bytes);
  WriteHeaders(out, kInfoHeaderSize, width, height, 8, kCompressionRgb, paletteBytes,
               stride * height, static_cast<uint32_t>(palette.size()));
  // The fourth byte of each table entry is cleared, because a colour table carries no alpha.
  for (uint32_t colour : palette) out.U32LE(colour & 0x00ffffffu);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = indexes.data() + static_cast<size_t>(y) * width;
    bytes.insert(bytes.end(), row, row + width);
    // Width 10 gives a stride of 12, so two zero bytes pad each row.
    out.Zeros(stride - static_cast<size_t>(width));
  }
  return bytes;
}

}  // namespace velmora::formats::bmp
