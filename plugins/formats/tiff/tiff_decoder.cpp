#include "plugins/formats/tiff/tiff_decoder.h"

#include <cstring>
#include <utility>
#include <vector>

#include "host/abi/dib_image.h"
#include "plugins/formats/common/colour_profile.h"

namespace velmora::formats::tiff {
namespace {

// Messages are for people; the caller learns of failure from the results.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// No single block libtiff allocates for one page need be larger than the biggest
// picture we accept, plus room for its tables.
constexpr tmsize_t kMaxSingleAllocation = kMaxImagePixels * 4 + (tmsize_t{1} << 20);

TIFF* OpenQuietly(const char* path) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
  TIFF* tiff = TIFFOpenExt(path, "r", options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

// libtiff hands alpha premultiplied; our pictures keep colour and alpha apart.
inline uint8_t Unpremultiply(uint32_t colour, uint32_t alpha) {
  const uint32_t value = (colour * 255 + alpha / 2) / alpha;
  return static_cast<uint8_t>(value > 255 ? 255 : value);
}

// libtiff's pixels are red, green, blue, alpha bytes: puts them in the order asked and
// separates colour from alpha.
void FinishPixels(uint8_t* p, int64_t count, PixelLayout layout, bool alpha) {
  const bool swap = layout == PixelLayout::kBgra;
  if (!swap && !alpha) return;
  for (int64_t i = 0; i < count; ++i, p += 4) {
    if (alpha && p[3] != 255) {
      if (p[3] == 0) {
        p[0] = p[1] = p[2] = 0;
      } else {
        p[0] = Unpremultiply(p[0], p[3]);
        p[1] = Unpremultiply(p[1], p[3]);
        p[2] = Unpremultiply(p[2], p[3]);
      }
    }
    if (swap) std::swap(p[0], p[2]);
  }
}

// libtiff's orientation values are the usual tag values.
bool Transposed(const TIFFRGBAImage& image) { return SwapsSides(image.orientation); }

}  // namespace

TiffDecoder::~TiffDecoder() {
  if (begun_) TIFFRGBAImageEnd(&image_);
  if (tiff_ != nullptr) TIFFClose(tiff_);
}

bool TiffDecoder::Open(const char* path) {
  if (path == nullptr || tiff_ != nullptr) return false;
  tiff_ = OpenQuietly(path);
  if (tiff_ == nullptr) return false;
  char message[1024];
  if (TIFFRGBAImageOK(tiff_, message) == 0) return false;
  if (TIFFRGBAImageBegin(&image_, tiff_, 1, message) == 0) return false;
  begun_ = true;
  uint32_t iccSize = 0;
  const void* icc = nullptr;
  if (TIFFGetField(tiff_, TIFFTAG_ICCPROFILE, &iccSize, &icc) == 1 && icc != nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(icc);
    icc_.assign(bytes, bytes + iccSize);
  }
  return image_.width > 0 && image_.height > 0 && IsAllowedImageSize(image_.width, image_.height);
}

int32_t TiffDecoder::width() const {
  return static_cast<int32_t>(Transposed(image_) ? image_.height : image_.width);
}

int32_t TiffDecoder::height() const {
  return static_cast<int32_t>(Transposed(image_) ? image_.width : image_.height);
}

int32_t TiffDecoder::bitsPerPixel() const {
  if (image_.alpha != 0) return 32;
  switch (image_.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_PALETTE:
      return image_.bitspersample;
    default:
      return 24;
  }
}

bool TiffDecoder::Decode(const RasterView& raster, PixelLayout layout) {
  if (!DecodePixels(raster, layout)) return false;
  // Ink (CMYK) and Lab pages come out of libtiff as RGB already and their profiles
  // are refused; RGB, grey and palette pages are converted.
  const bool grey =
      image_.photometric == PHOTOMETRIC_MINISBLACK || image_.photometric == PHOTOMETRIC_MINISWHITE;
  if (SpaceOfProfile(icc_) == (grey ? ProfileSpace::kGrey : ProfileSpace::kRgb))
    ConvertRasterToSrgb(icc_, raster, layout);
  return true;
}

bool TiffDecoder::DecodePixels(const RasterView& raster, PixelLayout layout) {
  if (!begun_ || raster.width != width() || raster.height != height() || raster.pixelBytes != 4 ||
      raster.stride != int64_t{4} * raster.width || PixelBytes(layout) != 4) {
    return false;
  }
  if (IsPlainUnassociated()) return DecodeUnassociated(raster, layout);
  if (Transposed(image_)) return DecodeTurned(raster, layout);
  // libtiff undoes mirrored orientations itself, and a bottom-left origin is exactly the
  // stored row order of our pictures.
  image_.req_orientation = ORIENTATION_BOTLEFT;
  if (TIFFRGBAImageGet(&image_, reinterpret_cast<uint32_t*>(raster.bits), image_.width,
                       image_.height) == 0) {
    return false;
  }
  FinishPixels(raster.bits, int64_t{raster.width} * raster.height, layout, image_.alpha != 0);
  return true;
}

bool TiffDecoder::DecodeTurned(const RasterView& raster, PixelLayout layout) {
  // libtiff does not exchange rows and columns: take the rows as stored and turn them.
  image_.req_orientation = image_.orientation;
  const auto storedWidth = static_cast<size_t>(image_.width);
  std::vector<uint32_t> stored(storedWidth * image_.height);
  if (TIFFRGBAImageGet(&image_, stored.data(), image_.width, image_.height) == 0) return false;
  auto* bytes = reinterpret_cast<uint8_t*>(stored.data());
  FinishPixels(bytes, static_cast<int64_t>(stored.size()), layout, image_.alpha != 0);
  const OrientedRowWriter writer(raster, image_.orientation);
  for (uint32_t y = 0; y < image_.height; ++y) {
    writer.PutRow(static_cast<int32_t>(y), bytes + y * storedWidth * 4);
  }
  return true;
}

bool TiffDecoder::IsPlainUnassociated() const {
  uint16_t planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_PLANARCONFIG, &planar);
  uint16_t format = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLEFORMAT, &format);
  return image_.alpha == EXTRASAMPLE_UNASSALPHA && image_.photometric == PHOTOMETRIC_RGB &&
         image_.samplesperpixel == 4 && (image_.bitspersample == 8 || image_.bitspersample == 16) &&
         planar == PLANARCONFIG_CONTIG && format == SAMPLEFORMAT_UINT && !TIFFIsTiled(tiff_);
}

// Unassociated alpha keeps colour and alpha apart in the file already. libtiff's RGBA
// interface would premultiply and the division back would lose up to 255 / alpha levels
// of colour, so the rows are read as stored.
bool TiffDecoder::DecodeUnassociated(const RasterView& raster, PixelLayout layout) {
  const uint32_t width = image_.width;
  const tmsize_t rowBytes = TIFFScanlineSize(tiff_);
  const bool wide = image_.bitspersample == 16;
  if (rowBytes < static_cast<tmsize_t>(width) * (wide ? 8 : 4)) return false;
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
  std::vector<uint8_t> pixels(size_t{width} * 4);
  const bool swap = layout == PixelLayout::kBgra;
  const OrientedRowWriter writer(raster, image_.orientation);
  for (uint32_t y = 0; y < image_.height; ++y) {
    if (TIFFReadScanline(tiff_, row.data(), y, 0) < 0) return false;
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* out = pixels.data() + size_t{x} * 4;
      for (int k = 0; k < 4; ++k) {
        if (wide) {
          uint16_t sample;
          std::memcpy(&sample, row.data() + (size_t{x} * 4 + k) * 2, 2);  // host order
          out[k] = static_cast<uint8_t>((uint32_t{sample} * 255 + 32767) / 65535);
        } else {
          out[k] = row[size_t{x} * 4 + k];
        }
      }
      if (swap) std::swap(out[0], out[2]);
    }
    writer.PutRow(static_cast<int32_t>(y), pixels.data());
  }
  return true;
}

}  // namespace velmora::formats::tiff
