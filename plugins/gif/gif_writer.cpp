/*
 * Turns a 32-bit or 24-bit picture into a complete single-image GIF built in memory, then writes
 * it out. WriteGif checks the size, opens the file, flattens the picture with PixelList into red,
 * green, blue bytes, top row first, and passes them to EncodeGif. EncodeGif reduces the colours to
 * palette indexes, then lays out signature, screen descriptor, global table, a comment extension,
 * the image descriptor and LzwEncoder's data, ending with the trailer.
 */
#include "plugins/gif/gif_writer.h"

#include <algorithm>
#include <cstring>

#include "plugins/common/atomic_file.h"
#include "plugins/gif/colour_reduction.h"
#include "plugins/gif/lzw_encoder.h"

namespace velmora::formats::gif {
namespace {

constexpr char kComment[] = "CompuServe GIF";

void Put16(std::vector<uint8_t>* out, int32_t value) {
  out->push_back(static_cast<uint8_t>(value & 0xFF));
  out->push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Smallest number of bits, 1 to 8, whose table holds `colours` entries.
int TableBits(int colours) {
  // For 5 colours, 2 bits hold only 4, so 3 bits (8 entries) are returned; 1 colour gives 1 bit.
  int bits = 1;
  while (bits < 8 && (1 << bits) < colours) ++bits;
  return bits;
}

bool IsWritableSize(int32_t width, int32_t height) {
  return width >= 1 && height >= 1 && width <= kMaxWritableSide && height <= kMaxWritableSide &&
         IsAllowedImageSize(width, height);
}

template <typename Picture>
bool WritePicture(const std::string& path, const Picture* picture, int32_t colourCount) {
  if (picture == nullptr || !IsWritableSize(picture->header.width, picture->header.height)) {
    return false;
  }
  plugin::AtomicFile file(path);
  // Encoding starts only after the file opened, and Commit runs only when Write succeeded, through
  // the &&.
  if (!file.IsOpen()) return false;
  const std::vector<uint8_t> bytes =
      EncodeGif(picture->header.width, picture->header.height, PixelList(picture), colourCount);
  return file.Write(bytes.data(), bytes.size()) && file.Commit();
}

}  // namespace

std::vector<uint8_t> PixelList(const DibImage* picture) {
  const size_t width = static_cast<size_t>(picture->header.width);
  const size_t height = static_cast<size_t>(picture->header.height);
  std::vector<uint8_t> rgb(3 * width * height);
  uint8_t* out = rgb.data();
  for (size_t row = 0; row < height; ++row) {
    // Stored rows run bottom up, so output row 0 reads the last stored row; red sits in bits 16 to
    // 23 of each pixel.
    const uint32_t* in = Pixels(picture) + (height - 1 - row) * width;
    for (size_t x = 0; x < width; ++x) {
      const uint32_t pixel = in[x];
      *out++ = static_cast<uint8_t>(pixel >> 16);
      *out++ = static_cast<uint8_t>(pixel >> 8);
      *out++ = static_cast<uint8_t>(pixel);
    }
  }
  return rgb;
}

std::vector<uint8_t> PixelList(const Image24* picture) {
  const size_t width = static_cast<size_t>(picture->header.width);
  const size_t height = static_cast<size_t>(picture->header.height);
  // Each stored row is Row24Bytes long, which may exceed 3 * width; its bytes come blue, green,
  // red and are swapped.
  const size_t rowBytes = static_cast<size_t>(Row24Bytes(picture->header.width));
  std::vector<uint8_t> rgb(3 * width * height);
  uint8_t* out = rgb.data();
  for (size_t row = 0; row < height; ++row) {
    const uint8_t* in = Bytes(picture) + (height - 1 - row) * rowBytes;
    for (size_t x = 0; x < width; ++x, in += 3) {
      *out++ = in[2];
      *out++ = in[1];
      *out++ = in[0];
    }
  }
  return rgb;
}

std::vector<uint8_t> EncodeGif(int32_t width, int32_t height, std::span<const uint8_t> rgb,
                               int32_t colourCount) {
  const ReducedColours reduced = ReduceColours(rgb, std::clamp(colourCount, 1, 256));
  const int bits = TableBits(reduced.size());
  // A GIF minimum code size is at least 2, so a 2-colour table of 1 bit is still coded with 2.
  const int codeSize = std::max(bits, 2);

  std::vector<uint8_t> out;
  out.reserve(rgb.size() / 3 + 1024);
  const char* signature = "GIF89a";
  out.insert(out.end(), signature, signature + 6);
  Put16(&out, width);
  Put16(&out, height);
  // Global table present, 8-bit colour resolution, not sorted, 2^bits entries.
  out.push_back(static_cast<uint8_t>((bits - 1) | 0xF0));
  out.push_back(0);  // background index
  out.push_back(0);  // aspect ratio
  // The table is zero-filled to 2^bits entries, so slots past the reduced palette are black.
  std::vector<uint8_t> table(3 * (size_t{1} << bits), 0);
  std::copy(reduced.palette.begin(), reduced.palette.end(), table.begin());
  out.insert(out.end(), table.begin(), table.end());

  // Comment extension.
  out.push_back(0x21);
  out.push_back(0xFE);
  const size_t commentLength = std::strlen(kComment);
  // The comment is cut into sub-blocks of at most 255 bytes, then closed by a zero-length block.
  for (size_t at = 0; at < commentLength; at += 255) {
    const size_t length = std::min<size_t>(255, commentLength - at);
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), kComment + at, kComment + at + length);
  }
  out.push_back(0);

  // Image descriptor: at the origin, no local table, not interlaced.
  out.push_back(',');
  Put16(&out, 0);
  Put16(&out, 0);
  Put16(&out, width);
  Put16(&out, height);
  out.push_back(0);

  out.push_back(static_cast<uint8_t>(codeSize));
  LzwEncoder(codeSize, &out).Encode(reduced.indexes);
  // LzwEncoder leaves out the data's terminating block, so it is added here before the trailer.
  out.push_back(0);
  out.push_back(';');
  return out;
}

bool WriteGif(const std::string& path, const DibImage* picture, int32_t colourCount) {
  return WritePicture(path, picture, colourCount);
}

bool WriteGif(const std::string& path, const Image24* picture, int32_t colourCount) {
  return WritePicture(path, picture, colourCount);
}

}  // namespace velmora::formats::gif
