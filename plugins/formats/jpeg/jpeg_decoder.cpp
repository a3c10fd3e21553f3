#include "plugins/formats/jpeg/jpeg_decoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "host/abi/dib_image.h"
#include "plugins/formats/common/colour_profile.h"
#include "plugins/formats/jpeg/exif_orientation.h"

namespace velmora::formats::jpeg {
namespace {

constexpr int kRowsPerRead = 16;
constexpr size_t kFileBufferBytes = 64 * 1024;
constexpr unsigned kExifMarker = JPEG_APP0 + 1;
constexpr unsigned kIccMarker = JPEG_APP0 + 2;
// A progressive file can be built from a great many tiny scans, each costing a pass
// over the whole picture; real encoders use a dozen or so.
constexpr int kMaxScans = 1000;

JpegErrorManager& ErrorsOf(j_common_ptr info) {
  return *reinterpret_cast<JpegErrorManager*>(info->err);
}

[[noreturn]] void JumpOnError(j_common_ptr info) { std::longjmp(ErrorsOf(info).jump, 1); }

void NoteMessage(j_common_ptr info, int level) {
  // Warnings and traces stay quiet; only data that ends early matters to the caller.
  if (level >= 0) return;
  JpegErrorManager& errors = ErrorsOf(info);
  if (info->err->msg_code == JWRN_JPEG_EOF) errors.dataEnded = true;
  if (info->err->msg_code == JWRN_HIT_MARKER && !errors.scanEndedEarly && info->is_decompressor) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(info);
    errors.scanEndedEarly = true;
    // A progressive file is read whole before any row; its first scan gives every row.
    errors.endedBeforeAnyRow =
        d->progressive_mode ? d->input_scan_number <= 1 : d->output_scanline == 0;
  }
}

// Each 8 x 8 block of the first component costs at least one bit of Huffman-coded
// data (its DC difference), so a file of N bytes cannot hold more than 512 N pixels.
// Arithmetic coding has no such floor.
constexpr uint64_t kMaxPixelsPerHuffmanByte = 8 * 64;

void IgnoreOutput(j_common_ptr) {}

void LimitScans(j_common_ptr common) {
  auto* info = reinterpret_cast<j_decompress_ptr>(common);
  if (info->input_scan_number > kMaxScans) {
    common->err->msg_code = JERR_BAD_SCAN_SCRIPT;
    common->err->error_exit(common);
  }
}

J_COLOR_SPACE OutputSpace(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::kBgra:
      return JCS_EXT_BGRA;
    case PixelLayout::kRgba:
      return JCS_EXT_RGBA;
    case PixelLayout::kBgr:
      return JCS_EXT_BGR;
    case PixelLayout::kRgb:
      return JCS_EXT_RGB;
  }
  return JCS_EXT_BGRA;
}

// x × y / 255, rounded, for bytes.
inline uint8_t MulDiv255(unsigned x, unsigned y) {
  const unsigned t = x * y + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace

JpegDecoder::JpegDecoder() {
  jpeg_std_error(&error_.base);
  error_.base.error_exit = JumpOnError;
  error_.base.emit_message = NoteMessage;
  error_.base.output_message = IgnoreOutput;
  info_.err = &error_.base;
  progress_.progress_monitor = LimitScans;
}

JpegDecoder::~JpegDecoder() {
  if (created_) jpeg_destroy_decompress(&info_);
  if (file_ != nullptr) std::fclose(file_);
}

bool JpegDecoder::Open(const char* path) {
  if (path == nullptr || file_ != nullptr) return false;
  file_ = std::fopen(path, "rb");
  if (file_ == nullptr) return false;
  // libjpeg asks for 4 KiB at a time; a larger buffer saves most of the system calls.
  // The C library keeps its own block size unless it is handed the buffer.
  fileBuffer_.resize(kFileBufferBytes);
  std::setvbuf(file_, fileBuffer_.data(), _IOFBF, fileBuffer_.size());
  if (!CreateAndReadHeader()) return false;
  if (!IsAllowedImageSize(info_.image_width, info_.image_height)) return false;
  // A frame header patched to a huge size over a small scan: refused before a picture
  // of the claimed size is made and decoded from nothing.
  struct stat facts {};
  if (!info_.arith_code && fstat(fileno(file_), &facts) == 0 && S_ISREG(facts.st_mode) &&
      uint64_t{info_.image_width} * info_.image_height >
          static_cast<uint64_t>(facts.st_size) * kMaxPixelsPerHuffmanByte) {
    return false;
  }
  path_ = path;

  cmyk_ = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
  for (jpeg_saved_marker_ptr marker = info_.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker != kExifMarker) continue;
    const int found = ReadExifOrientation(marker->data, marker->data_length);
    if (found != 0) {
      orientation_ = found;
      break;
    }
  }
  UpdateOutputSize();
  return true;
}

bool JpegDecoder::CreateAndReadHeader() {
  if (setjmp(error_.jump)) return false;
  jpeg_create_decompress(&info_);
  created_ = true;
  info_.progress = &progress_;
  jpeg_stdio_src(&info_, file_);
  jpeg_save_markers(&info_, kExifMarker, 0xffff);
  jpeg_save_markers(&info_, kIccMarker, 0xffff);
  if (jpeg_read_header(&info_, TRUE) != JPEG_HEADER_OK) return false;
  // A profile split over APP2 markers that do not fit together is ignored (libjpeg warns).
  JOCTET* icc = nullptr;
  unsigned iccSize = 0;
  if (jpeg_read_icc_profile(&info_, &icc, &iccSize) && icc != nullptr) {
    icc_.assign(icc, icc + iccSize);
    std::free(icc);
  }
  return true;
}

bool JpegDecoder::isGreyscale() const { return info_.jpeg_color_space == JCS_GRAYSCALE; }

int32_t JpegDecoder::uprightWidth() const {
  return static_cast<int32_t>(SwapsSides(orientation_) ? info_.image_height : info_.image_width);
}

int32_t JpegDecoder::uprightHeight() const {
  return static_cast<int32_t>(SwapsSides(orientation_) ? info_.image_width : info_.image_height);
}

void JpegDecoder::UpdateOutputSize() {
  // Before jpeg_calc_output_dimensions the output size is the stored size.
  const auto w =
      static_cast<int32_t>(info_.output_width != 0 ? info_.output_width : info_.image_width);
  const auto h =
      static_cast<int32_t>(info_.output_height != 0 ? info_.output_height : info_.image_height);
  outputUprightWidth_ = SwapsSides(orientation_) ? h : w;
  outputUprightHeight_ = SwapsSides(orientation_) ? w : h;
}

bool JpegDecoder::SetScale(int numerator) {
  if (setjmp(error_.jump)) return false;
  info_.scale_num = static_cast<unsigned>(numerator);
  info_.scale_denom = 8;
  jpeg_calc_output_dimensions(&info_);
  return true;
}

bool JpegDecoder::PrepareReducedDecode(int32_t width, int32_t height) {
  const int64_t storedW = SwapsSides(orientation_) ? height : width;
  const int64_t storedH = SwapsSides(orientation_) ? width : height;
  // Output sides are the stored sides × n / 8, rounded up.
  int numerator = 8;
  for (int n = 1; n < 8; ++n) {
    if ((int64_t{info_.image_width} * n + 7) / 8 >= storedW &&
        (int64_t{info_.image_height} * n + 7) / 8 >= storedH) {
      numerator = n;
      break;
    }
  }
  if (numerator < 8) {
    // The reduced picture is resampled anyway; plain chroma replication is cheaper and
    // its difference does not survive the resampling.
    info_.do_fancy_upsampling = FALSE;
    info_.do_block_smoothing = FALSE;
  }
  if (!SetScale(numerator)) return false;
  UpdateOutputSize();
  return true;
}

bool JpegDecoder::Start(PixelLayout layout) {
  if (setjmp(error_.jump)) return false;
  info_.out_color_space = cmyk_ ? JCS_CMYK : OutputSpace(layout);
  return jpeg_start_decompress(&info_) == TRUE;
}

bool JpegDecoder::Decode(const RasterView& raster, PixelLayout layout) {
  if (!created_ || raster.pixelBytes != PixelBytes(layout)) return false;
  if (!Start(layout) || error_.dataEnded) return false;
  UpdateOutputSize();
  if (raster.width != outputUprightWidth_ || raster.height != outputUprightHeight_) return false;

  const OrientedRowWriter writer(raster, orientation_);
  const size_t width = info_.output_width;
  pixelRows_.resize(width * PixelBytes(layout) * kRowsPerRead);
  if (cmyk_) cmykRows_.resize(width * 4 * kRowsPerRead);
  // A file that ends early fails rather than giving a picture padded with grey.
  if (!ReadRows(writer, layout) || error_.dataEnded) return false;
  // To sRGB after any DCT reduction, on the fewer pixels. CMYK pictures keep the plain ink
  // conversion above: their profiles describe inks, not the RGB made from them.
  if (ConvertsProfile()) ConvertRasterToSrgb(icc_, raster, layout);
  return FinishRows();
}

bool JpegDecoder::ConvertsProfile() const {
  const ProfileSpace space = isGreyscale() ? ProfileSpace::kGrey : ProfileSpace::kRgb;
  return !cmyk_ && SpaceOfProfile(icc_) == space;
}

bool JpegDecoder::FinishRows() {
  if (error_.scanEndedEarly) {
    if (error_.endedBeforeAnyRow) return false;
    std::fprintf(stderr, "%s: warning: the JPEG data ends early; the rest of the picture is grey\n",
                 path_.c_str());
  }
  return true;
}

bool JpegDecoder::CanDecodeRows() const { return created_ && !cmyk_ && orientation_ == 1; }

bool JpegDecoder::DecodeRows(PixelLayout layout, RowSink sink, void* context) {
  if (!CanDecodeRows() || sink == nullptr) return false;
  // The sink was made for the size announced before the start.
  const int32_t width = outputUprightWidth_, height = outputUprightHeight_;
  if (!Start(layout) || error_.dataEnded) return false;
  UpdateOutputSize();
  if (outputUprightWidth_ != width || outputUprightHeight_ != height) return false;
  pixelRows_.resize(size_t{info_.output_width} * PixelBytes(layout) * kRowsPerRead);
  if (!PassRows(layout, sink, context) || error_.dataEnded) return false;
  return FinishRows();
}

bool JpegDecoder::PassRows(PixelLayout layout, RowSink sink, void* context) {
  if (setjmp(error_.jump)) return false;
  const size_t rowBytes = size_t{info_.output_width} * PixelBytes(layout);
  const bool convert = ConvertsProfile();
  JSAMPROW rows[kRowsPerRead];
  for (int i = 0; i < kRowsPerRead; ++i) rows[i] = pixelRows_.data() + i * rowBytes;
  while (info_.output_scanline < info_.output_height) {
    const int count = std::min<int>(
        kRowsPerRead, static_cast<int>(info_.output_height - info_.output_scanline));
    const auto got = static_cast<int>(jpeg_read_scanlines(&info_, rows, count));
    if (got <= 0 || error_.dataEnded) return false;
    // The profile converts pixel by pixel, so a strip gives the whole picture's bytes.
    if (convert) {
      const RasterView strip{pixelRows_.data(), static_cast<int32_t>(info_.output_width), got,
                             static_cast<int64_t>(rowBytes), PixelBytes(layout)};
      ConvertRasterToSrgb(icc_, strip, layout);
    }
    for (int i = 0; i < got; ++i) sink(context, rows[i]);
  }
  return true;
}

bool JpegDecoder::ReadRows(const OrientedRowWriter& writer, PixelLayout layout) {
  if (setjmp(error_.jump)) return false;
  const size_t pixelRowBytes = size_t{info_.output_width} * PixelBytes(layout);
  const size_t cmykRowBytes = size_t{info_.output_width} * 4;
  JSAMPROW rows[kRowsPerRead];
  while (info_.output_scanline < info_.output_height) {
    const auto first = static_cast<int32_t>(info_.output_scanline);
    const int count = std::min<int>(kRowsPerRead, static_cast<int>(info_.output_height) - first);
    // Rows go straight into the raster when their pixels keep their order there.
    const bool direct = !cmyk_ && writer.DirectRow(first) != nullptr;
    for (int i = 0; i < count; ++i) {
      rows[i] = cmyk_    ? cmykRows_.data() + i * cmykRowBytes
                : direct ? writer.DirectRow(first + i)
                         : pixelRows_.data() + i * pixelRowBytes;
    }
    const auto got = static_cast<int>(jpeg_read_scanlines(&info_, rows, count));
    if (got <= 0 || error_.dataEnded) return false;
    if (direct) continue;
    for (int i = 0; i < got; ++i) {
      uint8_t* pixels = pixelRows_.data() + i * pixelRowBytes;
      if (cmyk_) ConvertCmykRow(rows[i], pixels, layout);
      writer.PutRow(first + i, pixels);
    }
  }
  return true;
}

void JpegDecoder::ConvertCmykRow(const uint8_t* cmyk, uint8_t* out, PixelLayout layout) const {
  // Adobe's writers store the inks inverted (0 = full ink); others store them plainly.
  const bool inverted = info_.saw_Adobe_marker;
  const int step = PixelBytes(layout);
  const bool redFirst = RedFirst(layout);
  for (JDIMENSION x = 0; x < info_.output_width; ++x, cmyk += 4, out += step) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    const uint8_t red = MulDiv255(c, k);
    const uint8_t green = MulDiv255(m, k);
    const uint8_t blue = MulDiv255(y, k);
    out[0] = redFirst ? red : blue;
    out[1] = green;
    out[2] = redFirst ? blue : red;
    if (step == 4) out[3] = 255;
  }
}

}  // namespace velmora::formats::jpeg
