#include "plugins/formats/png/png_decoder.h"

#include <cstring>

#include "host/abi/dib_image.h"
#include "plugins/formats/common/colour_profile.h"
#include "plugins/formats/common/exif_orientation_block.h"

namespace velmora::formats::png {
namespace {

void IgnoreWarning(png_structp, png_const_charp) {}

// Text, profiles and other ancillary chunks larger than this (stored or inflated) end
// the read; no real picture carries one.
constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;
// How many text, palette-suggestion and unknown chunks one file may add.
constexpr png_uint_32 kMaxCachedChunks = 1000;

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The orientation of the file's eXIf chunk (before or after the pixel data), 1 without
// one. Walks the chunk headers only; libpng skips the chunk itself.
int ReadPngOrientation(std::FILE* file) {
  constexpr uint32_t kMaxExifBytes = 1u << 20;
  if (std::fseek(file, 8, SEEK_SET) != 0) return 1;
  for (int chunks = 0; chunks < 100000; ++chunks) {
    uint8_t head[8];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) return 1;
    const uint32_t length = Be32(head);
    if (length > 0x7fffffffu) return 1;
    if (std::memcmp(head + 4, "IEND", 4) == 0) return 1;
    if (std::memcmp(head + 4, "eXIf", 4) == 0) {
      if (length > kMaxExifBytes) return 1;
      std::vector<uint8_t> block(length);
      if (std::fread(block.data(), 1, length, file) != length) return 1;
      return NormaliseOrientation(ReadExifBlockOrientation(block.data(), block.size()));
    }
    if (std::fseek(file, static_cast<long>(length) + 4, SEEK_CUR) != 0) return 1;
  }
  return 1;
}

}  // namespace

PngDecoder::~PngDecoder() {
  if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
  if (file_ != nullptr) std::fclose(file_);
}

bool PngDecoder::Open(const char* path) {
  if (path == nullptr || file_ != nullptr) return false;
  file_ = std::fopen(path, "rb");
  if (file_ == nullptr) return false;
  png_byte signature[8];
  if (std::fread(signature, 1, sizeof signature, file_) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    return false;
  }
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
  if (png_ == nullptr) return false;
  info_ = png_create_info_struct(png_);
  if (info_ == nullptr) return false;
  if (!ReadHeader()) return false;
  if (!IsAllowedImageSize(width_, height_)) return false;
  // libpng goes on from where its header read stopped.
  const long resume = std::ftell(file_);
  orientation_ = ReadPngOrientation(file_);
  return resume >= 0 && std::fseek(file_, resume, SEEK_SET) == 0;
}

bool PngDecoder::ReadHeader() {
  if (setjmp(png_jmpbuf(png_))) return false;
  png_init_io(png_, file_);
  png_set_sig_bytes(png_, 8);
  // Our own limit is on the pixel count; libpng's side limits would refuse long strips.
  png_set_user_limits(png_, 0x7fffffff, 0x7fffffff);
  // A chunk's length is only a claim: a 100-byte file asking for a 2 GB text chunk got
  // it allocated (libpng only warns about the size). The pixels need none of the
  // ancillary chunks but tRNS, so those are skipped unread; the limits stay for
  // whatever libpng still allocates. Pixel data (IDAT) is bounded by the picture's size.
  // The colour profile (iCCP) is the exception, read by libpng within the limits below.
  static const png_byte kSkipped[] =
      "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0"
      "zTXt\0iTXt";
  png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, kSkipped, sizeof kSkipped / 5);
  png_set_chunk_malloc_max(png_, kMaxChunkBytes);
  png_set_chunk_cache_max(png_, kMaxCachedChunks);
  png_read_info(png_, info_);
  width_ = static_cast<int32_t>(png_get_image_width(png_, info_));
  height_ = static_cast<int32_t>(png_get_image_height(png_, info_));
  interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
  png_charp iccName = nullptr;
  png_bytep icc = nullptr;
  png_uint_32 iccSize = 0;
  int iccCompression = 0;
  // libpng has checked the profile against the colour type already; sRGB and gAMA
  // chunks are left aside (a profile-less picture is sRGB).
  if (png_get_iCCP(png_, info_, &iccName, &iccCompression, &icc, &iccSize) != 0 && icc != nullptr) {
    icc_.assign(icc, icc + iccSize);
  }
  const int colourType = png_get_color_type(png_, info_);
  const int depth = png_get_bit_depth(png_, info_);
  if ((colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS) != 0) {
    bitsPerPixel_ = 32;
  } else if (colourType == PNG_COLOR_TYPE_RGB) {
    bitsPerPixel_ = 3 * depth;
  } else {
    bitsPerPixel_ = depth;
  }
  return width_ > 0 && height_ > 0;
}

bool PngDecoder::Decode(const RasterView& raster, PixelLayout layout) {
  if (orientation_ == 1) return DecodeStored(raster, layout);
  if (raster.bits == nullptr || raster.pixelBytes != 4 || raster.width != width() ||
      raster.height != height()) {
    return false;
  }
  // Decoded as stored, then turned into place.
  RasterView stored;
  stored.width = width_;
  stored.height = height_;
  stored.stride = int64_t{4} * width_;
  std::vector<uint8_t> buffer(static_cast<size_t>(stored.stride) * height_);
  stored.bits = buffer.data();
  if (!DecodeStored(stored, layout)) return false;
  const OrientedRowWriter writer(raster, orientation_);
  for (int32_t y = 0; y < height_; ++y)
    writer.PutRow(y, stored.bits + (height_ - 1 - int64_t{y}) * stored.stride);
  return true;
}

bool PngDecoder::DecodeStored(const RasterView& raster, PixelLayout layout) {
  if (png_ == nullptr || raster.width != width_ || raster.height != height_ ||
      raster.pixelBytes != 4 || PixelBytes(layout) != 4) {
    return false;
  }
  // The file's rows run top-down; the raster's rows are stored bottom-up.
  rows_.resize(static_cast<size_t>(height_));
  for (int32_t y = 0; y < height_; ++y) {
    rows_[static_cast<size_t>(y)] = raster.bits + (raster.height - 1 - int64_t{y}) * raster.stride;
  }
  if (!ReadPixels(layout)) return false;
  ConvertRasterToSrgb(icc_, raster, layout);
  return true;
}

bool PngDecoder::PrepareTransforms(PixelLayout layout) {
  if (setjmp(png_jmpbuf(png_))) return false;
  png_set_expand(png_);  // palette to colour, small grey depths to 8 bits, tRNS to alpha
  png_set_scale_16(png_);
  png_set_gray_to_rgb(png_);
  png_set_add_alpha(png_, 0xff, PNG_FILLER_AFTER);
  if (layout == PixelLayout::kBgra) png_set_bgr(png_);
  png_set_interlace_handling(png_);
  png_read_update_info(png_, info_);
  // Every row must land in exactly one raster row.
  return png_get_rowbytes(png_, info_) == static_cast<size_t>(width_) * 4;
}

bool PngDecoder::ReadPixels(PixelLayout layout) {
  if (!PrepareTransforms(layout)) return false;
  if (setjmp(png_jmpbuf(png_))) return false;
  png_read_image(png_, rows_.data());
  png_read_end(png_, nullptr);
  return true;
}

bool PngDecoder::DecodeRows(PixelLayout layout, RowSink sink, void* context) {
  if (png_ == nullptr || interlaced_ || orientation_ != 1 || sink == nullptr ||
      PixelBytes(layout) != 4) {
    return false;
  }
  row_.resize(static_cast<size_t>(width_) * 4);
  return PrepareTransforms(layout) && ReadRowByRow(sink, context);
}

bool PngDecoder::ReadRowByRow(RowSink sink, void* context) {
  if (setjmp(png_jmpbuf(png_))) return false;
  for (int32_t y = 0; y < height_; ++y) {
    png_read_row(png_, row_.data(), nullptr);
    sink(context, row_.data());
  }
  png_read_end(png_, nullptr);
  return true;
}

}  // namespace velmora::formats::png
