#include "plugins/formats/jpeg/jpeg_encoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include "host/abi/dib_image.h"
#include "plugins/common/atomic_file.h"
#include "plugins/formats/jpeg/libjpeg.h"

namespace velmora::formats::jpeg {
namespace {

constexpr int kRowsPerWrite = 16;
// From this quality up the colour channels keep full resolution.
constexpr int32_t kFullColourQuality = 90;

struct EncoderErrors {
  jpeg_error_mgr base;  // first, so libjpeg's pointer is a pointer to the whole
  std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<EncoderErrors*>(info->err)->jump, 1);
}
void IgnoreOutput(j_common_ptr) {}

// Owns the compressor so that every way out releases it.
struct Compressor {
  jpeg_compress_struct info{};
  EncoderErrors errors{};
  bool created = false;
  ~Compressor() {
    if (created) jpeg_destroy_compress(&info);
  }
};

// The libjpeg calls, kept free of C++ objects because an error jumps back here.
bool Compress(Compressor& c, std::FILE* out, const RasterView& raster, int32_t quality) {
  if (setjmp(c.errors.jump)) return false;
  jpeg_create_compress(&c.info);
  c.created = true;
  jpeg_stdio_dest(&c.info, out);
  c.info.image_width = static_cast<JDIMENSION>(raster.width);
  c.info.image_height = static_cast<JDIMENSION>(raster.height);
  c.info.input_components = raster.pixelBytes;
  c.info.in_color_space = raster.pixelBytes == 4 ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(&c.info);
  jpeg_set_quality(&c.info, quality, TRUE);
  if (quality >= kFullColourQuality) {
    // Halving the colour resolution smears saturated edges more than such a quality
    // allows elsewhere.
    c.info.comp_info[0].h_samp_factor = 1;
    c.info.comp_info[0].v_samp_factor = 1;
  }
  c.info.optimize_coding = TRUE;
  jpeg_start_compress(&c.info, TRUE);

  JSAMPROW rows[kRowsPerWrite];
  while (c.info.next_scanline < c.info.image_height) {
    const auto first = static_cast<int64_t>(c.info.next_scanline);
    const int count = static_cast<int>(std::min<int64_t>(kRowsPerWrite, raster.height - first));
    for (int i = 0; i < count; ++i) {
      // The file is written top-down; the raster is stored bottom-up.
      rows[i] = raster.bits + (raster.height - 1 - (first + i)) * raster.stride;
    }
    if (jpeg_write_scanlines(&c.info, rows, static_cast<JDIMENSION>(count)) == 0) return false;
  }
  jpeg_finish_compress(&c.info);
  return true;
}

}  // namespace

int32_t EffectiveQuality(int32_t quality) { return std::clamp(quality, 1, 100); }

bool WriteJpegFile(const char* path, const RasterView& raster, int32_t quality) {
  if (path == nullptr || raster.bits == nullptr || raster.width <= 0 || raster.height <= 0 ||
      !IsAllowedImageSize(raster.width, raster.height) ||
      (raster.pixelBytes != 3 && raster.pixelBytes != 4)) {
    return false;
  }
  plugin::AtomicFile file(path);
  if (!file.IsOpen()) return false;
  Compressor compressor;
  jpeg_std_error(&compressor.errors.base);
  compressor.errors.base.error_exit = JumpOnError;
  compressor.errors.base.output_message = IgnoreOutput;
  compressor.info.err = &compressor.errors.base;
  if (!Compress(compressor, file.stream(), raster, EffectiveQuality(quality))) return false;
  return file.Commit();
}

}  // namespace velmora::formats::jpeg
