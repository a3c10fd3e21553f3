#include "plugins/formats/png/png_encoder.h"

#include <png.h>

#include <optional>
#include <vector>

#include "plugins/common/atomic_file.h"
#include "plugins/formats/common/palette_quantiser.h"

namespace velmora::formats::png {
namespace {

void IgnoreWarning(png_structp, png_const_charp) {}

// Owns the libpng writer so that every way out releases it.
struct Writer {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Writer() {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  }
};

// What goes into the file: rows top-down, in the form the colour type asks for.
struct Rows {
  int colourType = PNG_COLOR_TYPE_RGB;
  bool fromPixels = true;  // rows point into the picture (blue first, 4 bytes a pixel)
  std::vector<png_color> palette;
  std::vector<png_bytep> pointers;
};

// The libpng calls, kept free of C++ objects because an error jumps back here.
bool Encode(Writer& w, std::FILE* out, int32_t width, int32_t height, Rows& rows, bool interlaced) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, out);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               rows.colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (rows.colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(w.png, w.info, rows.palette.data(), static_cast<int>(rows.palette.size()));
  }
  png_write_info(w.png, w.info);
  if (rows.fromPixels) {
    png_set_bgr(w.png);
    // The picture's fourth byte is dropped for plain colour.
    if (rows.colourType == PNG_COLOR_TYPE_RGB) png_set_filler(w.png, 0, PNG_FILLER_AFTER);
  }
  png_write_image(w.png, rows.pointers.data());
  png_write_end(w.png, w.info);
  return true;
}

}  // namespace

bool WritePngFile(const char* path, const DibImage& image, const PngWriteSettings& settings) {
  const int32_t width = image.header.width;
  const int32_t height = image.header.height;
  if (path == nullptr || width <= 0 || height <= 0 || !IsAllowedImageSize(width, height)) {
    return false;
  }
  const uint32_t* pixels = Pixels(&image);
  Rows rows;
  rows.pointers.resize(static_cast<size_t>(height));
  std::optional<PalettedPicture> paletted;

  switch (EffectiveColourMode(settings)) {
    case PngColourMode::kPalette: {
      paletted = QuantisePicture(pixels, width, height);
      if (!paletted) return false;
      rows.colourType = PNG_COLOR_TYPE_PALETTE;
      rows.fromPixels = false;
      for (const uint32_t colour : paletted->palette) {
        rows.palette.push_back(png_color{static_cast<png_byte>(colour >> 16),
                                         static_cast<png_byte>(colour >> 8),
                                         static_cast<png_byte>(colour)});
      }
      break;
    }
    case PngColourMode::kColour:
      rows.colourType = PNG_COLOR_TYPE_RGB;
      break;
    case PngColourMode::kColourAlpha:
      rows.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
      break;
  }
  // The file is written top-down; the picture is stored bottom-up.
  for (int32_t y = 0; y < height; ++y) {
    const int64_t stored = height - 1 - int64_t{y};
    rows.pointers[static_cast<size_t>(y)] =
        paletted ? paletted->indices.data() + stored * width
                 : reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels + stored * width));
  }

  plugin::AtomicFile file(path);
  if (!file.IsOpen()) return false;
  Writer writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
  if (writer.png == nullptr) return false;
  writer.info = png_create_info_struct(writer.png);
  if (writer.info == nullptr) return false;
  if (!Encode(writer, file.stream(), width, height, rows, settings.interlaced != 0)) return false;
  return file.Commit();
}

}  // namespace velmora::formats::png
