#include "plugins/formats/tga/tga_encoder.h"

#include <cstring>

#include "plugins/formats/picture_codec/byte_writer.h"
#include "plugins/formats/tga/tga_format.h"

namespace velmora::formats::tga {
namespace {

using formats::picture_codec::ByteWriter;

void WritePixel(ByteWriter& out, uint32_t pixel) { out.U32LE(pixel); }  // B, G, R, A

// One row as run packets (two or more equal pixels) and raw packets.
void WriteRow(ByteWriter& out, const uint32_t* row, int32_t width) {
  int32_t x = 0;
  while (x < width) {
    int32_t run = 1;
    while (x + run < width && run < kMaxPacketPixels && row[x + run] == row[x]) ++run;
    if (run >= 2) {
      out.U8(kRunPacket | (run - 1));
      WritePixel(out, row[x]);
      x += run;
      continue;
    }
    // Raw packet up to the next pair of equal pixels.
    int32_t count = 0;
    while (x + count < width && count < kMaxPacketPixels &&
           !(x + count + 1 < width && row[x + count] == row[x + count + 1])) {
      ++count;
    }
    out.U8(count - 1);
    for (int32_t i = 0; i < count; ++i) WritePixel(out, row[x + i]);
    x += count;
  }
}

}  // namespace

std::vector<uint8_t> EncodeTga(const formats::picture_codec::Picture& picture) {
  if (!formats::picture_codec::IsDecodableSize(picture.width, picture.height) || picture.width > 0xffff ||
      picture.height > 0xffff ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
    return {};
  }
  std::vector<uint8_t> bytes;
  ByteWriter out(bytes);
  out.U8(0);  // no identification field
  out.U8(0);  // no colour map
  out.U8(kTypeTrueColour | kRunLengthFlag);
  out.Zeros(5);  // colour map: first index, length, entry size
  out.U16LE(0);  // x origin
  out.U16LE(0);  // y origin
  out.U16LE(picture.width);
  out.U16LE(picture.height);
  out.U8(32);
  out.U8(8);  // eight alpha bits, first row at the bottom, left to right
  // A Picture is bottom-up, the order of the file.
  for (int32_t y = 0; y < picture.height; ++y) {
    WriteRow(out, picture.pixels.data() + static_cast<size_t>(y) * picture.width, picture.width);
  }
  out.U32LE(0);  // no extension area
  out.U32LE(0);  // no developer directory
  bytes.insert(bytes.end(), kFooterSignature, kFooterSignature + sizeof(kFooterSignature));
  return bytes;
}

}  // namespace velmora::formats::tga
