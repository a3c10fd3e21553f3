#include "plugins/formats/tiff/tiff_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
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

std::string PhotometricName(uint16_t photometric) {
  switch (photometric) {
    case PHOTOMETRIC_YCBCR:
      return "YCbCr";
    case PHOTOMETRIC_ITULAB:
      return "ITU Lab";
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV:
      return "LogLuv";
    case PHOTOMETRIC_CFA:
      return "colour filter array (raw sensor)";
    case PHOTOMETRIC_MASK:
      return "transparency mask";
    default:
      return "photometric interpretation " + std::to_string(photometric);
  }
}

// IEEE half precision, for 16-bit floating-point samples.
float HalfToFloat(uint16_t half) {
  const int exponent = (half >> 10) & 0x1F;
  const int mantissa = half & 0x3FF;
  float value;
  if (exponent == 0) {
    value = std::ldexp(static_cast<float>(mantissa), -24);
  } else if (exponent == 31) {
    value = mantissa == 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  } else {
    value = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
  }
  return (half & 0x8000) != 0 ? -value : value;
}

// Sample `index` of a row of packed samples (high bits first, as libtiff hands them
// after undoing the fill order), as the number it stands for.
double SampleAt(const uint8_t* row, uint64_t index, int bits, uint16_t format) {
  if (format == SAMPLEFORMAT_IEEEFP) {
    if (bits == 16) {
      uint16_t half;
      std::memcpy(&half, row + index * 2, 2);
      return HalfToFloat(half);
    }
    if (bits == 32) {
      float value;
      std::memcpy(&value, row + index * 4, 4);
      return value;
    }
    double value;
    std::memcpy(&value, row + index * 8, 8);
    return value;
  }
  const bool isSigned = format == SAMPLEFORMAT_INT;
  switch (bits) {
    case 8:
      return isSigned ? static_cast<int8_t>(row[index]) : row[index];
    case 16: {
      uint16_t value;
      std::memcpy(&value, row + index * 2, 2);  // host order
      return isSigned ? static_cast<int16_t>(value) : value;
    }
    case 32: {
      uint32_t value;
      std::memcpy(&value, row + index * 4, 4);
      return value;
    }
    default: {
      const uint64_t first = index * bits;
      uint32_t value = 0;
      for (int b = 0; b < bits; ++b) {
        const uint64_t bit = first + b;
        value = (value << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1u);
      }
      return value;
    }
  }
}

uint8_t ToByte(double unit) {
  if (!(unit > 0)) return 0;  // NaN too
  if (unit >= 1) return 255;
  return static_cast<uint8_t>(unit * 255 + 0.5);
}

}  // namespace

TiffDecoder::~TiffDecoder() {
  if (begun_) TIFFRGBAImageEnd(&image_);
  if (tiff_ != nullptr) TIFFClose(tiff_);
}

bool TiffDecoder::Open(const char* path) {
  if (path == nullptr || tiff_ != nullptr) return false;
  tiff_ = OpenQuietly(path);
  if (tiff_ == nullptr) return false;
  uint32_t iccSize = 0;
  const void* icc = nullptr;
  if (TIFFGetField(tiff_, TIFFTAG_ICCPROFILE, &iccSize, &icc) == 1 && icc != nullptr) {
    const auto* bytes = static_cast<const uint8_t*>(icc);
    icc_.assign(bytes, bytes + iccSize);
  }
  uint16_t photometric = 0;
  TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric);
  // libtiff's own Lab conversion is approximate (its white is cream): Lab goes through
  // the colour engine.
  const bool lab = photometric == PHOTOMETRIC_CIELAB || photometric == PHOTOMETRIC_ICCLAB;
  char message[1024];
  // The RGBA interface's check passes some layouts its reader then refuses (16-bit ink).
  if (!lab && TIFFRGBAImageOK(tiff_, message) != 0 &&
      TIFFRGBAImageBegin(&image_, tiff_, 1, message) != 0) {
    begun_ = true;
    storedWidth_ = image_.width;
    storedHeight_ = image_.height;
    orientation_ = image_.orientation;
    photometric_ = image_.photometric;
    bits_ = image_.bitspersample;
    alpha_ = image_.alpha;
  } else {
    reason_ = ReadLayout();
    if (!reason_.empty()) return false;
    samples_ = true;
  }
  return storedWidth_ > 0 && storedHeight_ > 0 && IsAllowedImageSize(storedWidth_, storedHeight_);
}

int32_t TiffDecoder::width() const {
  return static_cast<int32_t>(SwapsSides(orientation_) ? storedHeight_ : storedWidth_);
}

int32_t TiffDecoder::height() const {
  return static_cast<int32_t>(SwapsSides(orientation_) ? storedWidth_ : storedHeight_);
}

int32_t TiffDecoder::bitsPerPixel() const {
  if (alpha_ != 0) return 32;
  switch (photometric_) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_PALETTE:
      // 32 would claim an alpha channel: wider grey is told as the widest we show.
      return bits_ > 16 ? 16 : bits_;
    default:
      return 24;
  }
}

bool TiffDecoder::Decode(const RasterView& raster, PixelLayout layout) {
  if (samples_ ? !DecodeSamples(raster, layout) : !DecodePixels(raster, layout)) return false;
  // Ink (CMYK) and Lab pages come out as RGB already and their profiles are refused;
  // RGB, grey and palette pages are converted.
  const bool grey =
      photometric_ == PHOTOMETRIC_MINISBLACK || photometric_ == PHOTOMETRIC_MINISWHITE;
  const bool rgb = photometric_ == PHOTOMETRIC_RGB || photometric_ == PHOTOMETRIC_PALETTE ||
                   photometric_ == PHOTOMETRIC_YCBCR;
  if ((grey || rgb) && SpaceOfProfile(icc_) == (grey ? ProfileSpace::kGrey : ProfileSpace::kRgb))
    ConvertRasterToSrgb(icc_, raster, layout);
  return true;
}

bool TiffDecoder::DecodePixels(const RasterView& raster, PixelLayout layout) {
  if (!begun_ || raster.width != width() || raster.height != height() || raster.pixelBytes != 4 ||
      raster.stride != int64_t{4} * raster.width || PixelBytes(layout) != 4) {
    return false;
  }
  if (IsPlainUnassociated()) return DecodeUnassociated(raster, layout);
  if (SwapsSides(orientation_)) return DecodeTurned(raster, layout);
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

std::string TiffDecoder::ReadLayout() {
  TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &storedWidth_);
  TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &storedHeight_);
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_ORIENTATION, &orientation);
  orientation_ = NormaliseOrientation(orientation);
  if (TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric_) != 1)
    return "the page names no photometric interpretation";
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bits_);
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLEFORMAT, &format_);
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel_);
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_PLANARCONFIG, &planar_);
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_COMPRESSION, &compression);
  if (TIFFIsCODECConfigured(compression) == 0) {
    const TIFFCodec* codec = TIFFFindCODEC(compression);
    return std::string(codec != nullptr ? codec->name : "unknown") + " compression (" +
           std::to_string(compression) + ") is not supported";
  }

  switch (photometric_) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_PALETTE:
      colourSamples_ = 1;
      break;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
      colourSamples_ = 3;
      break;
    case PHOTOMETRIC_SEPARATED: {
      uint16_t inks = INKSET_CMYK;
      TIFFGetFieldDefaulted(tiff_, TIFFTAG_INKSET, &inks);
      if (inks != INKSET_CMYK) return "ink sets other than CMYK are not supported";
      colourSamples_ = 4;
      break;
    }
    case PHOTOMETRIC_YCBCR: {
      // Only JPEG hands YCbCr over as RGB; the RGBA interface took the rest already.
      if (compression != COMPRESSION_JPEG || bits_ != 8)
        return "YCbCr pictures with " + std::to_string(bits_) + "-bit samples are not supported";
      TIFFSetField(tiff_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
      photometric_ = PHOTOMETRIC_RGB;
      colourSamples_ = 3;
      break;
    }
    default:
      return PhotometricName(photometric_) + " pictures are not supported";
  }
  if (samplesPerPixel_ < colourSamples_) {
    return std::to_string(samplesPerPixel_) + " samples per pixel are too few for this picture";
  }

  const bool lab = photometric_ == PHOTOMETRIC_CIELAB || photometric_ == PHOTOMETRIC_ICCLAB;
  const std::string depth = std::to_string(bits_) + "-bit ";
  switch (format_) {
    case SAMPLEFORMAT_UINT:
    case SAMPLEFORMAT_VOID:
      format_ = SAMPLEFORMAT_UINT;
      if (bits_ < 1 || (bits_ > 16 && bits_ != 32)) return depth + "samples are not supported";
      break;
    case SAMPLEFORMAT_INT:
      // Lab's a and b are signed by nature; signed light or ink has no agreed meaning.
      if (!(lab && (bits_ == 8 || bits_ == 16)))
        return depth + "signed integer samples are not supported";
      break;
    case SAMPLEFORMAT_IEEEFP:
      if (bits_ != 16 && bits_ != 32 && bits_ != 64)
        return depth + "floating-point samples are not supported";
      break;
    default:
      return "complex samples are not supported";
  }
  if (photometric_ == PHOTOMETRIC_PALETTE && format_ != SAMPLEFORMAT_UINT)
    return "palette indexes must be whole numbers";
  if (photometric_ == PHOTOMETRIC_PALETTE && bits_ > 16)
    return depth + "palette indexes are not supported";
  if (lab && format_ == SAMPLEFORMAT_IEEEFP) return "floating-point Lab is not supported";
  if (lab && bits_ != 8 && bits_ != 16) return depth + "Lab samples are not supported";

  uint16_t extraCount = 0;
  uint16_t* extraKinds = nullptr;
  if (TIFFGetField(tiff_, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) == 1 && extraCount > 0 &&
      extraKinds != nullptr && samplesPerPixel_ > colourSamples_ &&
      (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA)) {
    alpha_ = extraKinds[0];
  }

  if (format_ == SAMPLEFORMAT_IEEEFP) {
    // Floating-point light runs from 0 to 1 unless the file gives its own range.
    double low = 0, high = 1;
    if (TIFFGetField(tiff_, TIFFTAG_SMINSAMPLEVALUE, &low) == 1 &&
        TIFFGetField(tiff_, TIFFTAG_SMAXSAMPLEVALUE, &high) == 1 && high > low) {
      minSample_ = low, maxSample_ = high;
    }
  } else {
    minSample_ = 0;
    maxSample_ = bits_ == 32 ? 4294967295.0 : static_cast<double>((1u << bits_) - 1);
  }
  return {};
}

bool TiffDecoder::DecodeSamples(const RasterView& raster, PixelLayout layout) {
  if (!samples_ || raster.width != width() || raster.height != height() || raster.pixelBytes != 4 ||
      PixelBytes(layout) != 4) {
    return false;
  }
  const bool tiled = TIFFIsTiled(tiff_) != 0;
  const bool separate = planar_ == PLANARCONFIG_SEPARATE;
  // Separate planes beyond the colours and alpha are never looked at, so never read.
  const uint32_t planes = separate ? colourSamples_ + (alpha_ != 0 ? 1u : 0u) : 1;
  const uint32_t perUnit = separate ? 1 : samplesPerPixel_;  // samples of a pixel in a plane
  uint32_t unitWidth = storedWidth_, bandRows = storedHeight_;
  if (tiled) {
    if (TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &unitWidth) != 1 ||
        TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &bandRows) != 1 || unitWidth == 0 ||
        bandRows == 0) {
      return false;
    }
  } else {
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &bandRows);
    bandRows = std::clamp<uint32_t>(bandRows, 1, storedHeight_);
  }
  // A tile may reach past the picture's bottom; only the rows inside it are decoded.
  const uint32_t heldRows = std::min(bandRows, storedHeight_);
  const uint64_t unitRowBytes = (uint64_t{unitWidth} * perUnit * bits_ + 7) / 8;
  const uint32_t unitsAcross = tiled ? (storedWidth_ + unitWidth - 1) / unitWidth : 1;
  const uint64_t bandRowBytes = unitRowBytes * unitsAcross;
  // What decoding holds at once stays in proportion to the picture: tiles far wider than
  // it, or hundreds of samples a pixel, are refused before anything is allocated.
  const uint64_t budget = std::min<uint64_t>(
      (uint64_t{64} << 20) + uint64_t{storedWidth_} * storedHeight_ * 32, kMaxSingleAllocation);
  if (bandRowBytes * heldRows * planes > budget) return false;
  // The buffers are left uninitialised: libtiff fills them as it decodes, so a small file
  // that claims a large picture fails before its pages are ever touched. A strip is
  // decoded straight into its band; tiles go through one tile's buffer, of which libtiff
  // fills only the rows asked for.
  std::vector<std::unique_ptr<uint8_t[]>> bands;
  for (uint32_t plane = 0; plane < planes; ++plane)
    bands.emplace_back(new uint8_t[bandRowBytes * heldRows]);
  std::unique_ptr<uint8_t[]> unit(tiled ? new uint8_t[unitRowBytes * heldRows] : nullptr);

  const bool lab = photometric_ == PHOTOMETRIC_CIELAB || photometric_ == PHOTOMETRIC_ICCLAB;
  const bool swap = layout == PixelLayout::kBgra;
  const double range = maxSample_ - minSample_;
  const double top = bits_ == 32 ? 4294967295.0 : static_cast<double>((1u << bits_) - 1);
  uint16_t *mapRed = nullptr, *mapGreen = nullptr, *mapBlue = nullptr;
  int mapShift = 8;
  if (photometric_ == PHOTOMETRIC_PALETTE) {
    if (TIFFGetField(tiff_, TIFFTAG_COLORMAP, &mapRed, &mapGreen, &mapBlue) != 1) return false;
    // Some writers store 8-bit entries in the 16-bit table.
    const uint32_t entries = 1u << bits_;
    bool narrow = true;
    for (uint32_t i = 0; i < entries && narrow; ++i)
      narrow = mapRed[i] < 256 && mapGreen[i] < 256 && mapBlue[i] < 256;
    mapShift = narrow ? 0 : 8;
  }

  std::vector<uint8_t> pixels(size_t{storedWidth_} * 4);
  std::vector<float> labRow(lab ? size_t{storedWidth_} * 3 : 0);
  const OrientedRowWriter writer(raster, orientation_);
  for (uint32_t bandTop = 0; bandTop < storedHeight_; bandTop += bandRows) {
    const uint32_t rows = std::min(bandRows, storedHeight_ - bandTop);
    for (uint32_t plane = 0; plane < planes; ++plane) {
      for (uint32_t across = 0; across < unitsAcross; ++across) {
        if (!tiled) {
          const tstrip_t strip = TIFFComputeStrip(tiff_, bandTop, static_cast<uint16_t>(plane));
          const tmsize_t want = static_cast<tmsize_t>(unitRowBytes * rows);
          if (TIFFReadEncodedStrip(tiff_, strip, bands[plane].get(), want) < want) return false;
          continue;
        }
        const ttile_t tile =
            TIFFComputeTile(tiff_, across * unitWidth, bandTop, 0, static_cast<uint16_t>(plane));
        const tmsize_t want = static_cast<tmsize_t>(unitRowBytes * rows);
        if (TIFFReadEncodedTile(tiff_, tile, unit.get(), want) < want) return false;
        for (uint32_t r = 0; r < rows; ++r) {
          std::memcpy(bands[plane].get() + r * bandRowBytes + across * unitRowBytes,
                      unit.get() + r * unitRowBytes, unitRowBytes);
        }
      }
    }
    for (uint32_t r = 0; r < rows; ++r) {
      // Sample s of stored pixel x in this row.
      const auto sample = [&](uint32_t x, uint32_t s) {
        const uint32_t plane = separate ? s : 0;
        const uint32_t within = separate ? 0 : s;
        const uint8_t* row =
            bands[plane].get() + r * bandRowBytes + (x / unitWidth) * unitRowBytes;
        return SampleAt(row, uint64_t{x % unitWidth} * perUnit + within, bits_, format_);
      };
      const auto unitValue = [&](uint32_t x, uint32_t s) {
        return (sample(x, s) - minSample_) / range;
      };
      for (uint32_t x = 0; x < storedWidth_; ++x) {
        double colour[3] = {0, 0, 0};
        double alpha = 1;
        if (alpha_ != 0) alpha = std::clamp(unitValue(x, colourSamples_), 0.0, 1.0);
        switch (photometric_) {
          case PHOTOMETRIC_MINISBLACK:
          case PHOTOMETRIC_MINISWHITE: {
            double grey = unitValue(x, 0);
            if (photometric_ == PHOTOMETRIC_MINISWHITE) grey = 1 - grey;
            colour[0] = colour[1] = colour[2] = grey;
            break;
          }
          case PHOTOMETRIC_PALETTE: {
            const auto index = static_cast<uint32_t>(sample(x, 0));
            colour[0] = (mapRed[index] >> mapShift) / 255.0;
            colour[1] = (mapGreen[index] >> mapShift) / 255.0;
            colour[2] = (mapBlue[index] >> mapShift) / 255.0;
            break;
          }
          case PHOTOMETRIC_RGB:
            for (uint32_t c = 0; c < 3; ++c) colour[c] = unitValue(x, c);
            break;
          case PHOTOMETRIC_SEPARATED: {
            const double black = 1 - std::clamp(unitValue(x, 3), 0.0, 1.0);
            for (uint32_t c = 0; c < 3; ++c)
              colour[c] = (1 - std::clamp(unitValue(x, c), 0.0, 1.0)) * black;
            break;
          }
          default: {  // Lab: L from 0 to 100; a and b signed (CIE) or offset by half (ICC)
            const double whole = top + 1;
            const auto stored = [&](uint32_t c) {
              const double value = sample(x, c);
              return value < 0 ? value + whole : value;  // as stored, whatever the format says
            };
            float* out = labRow.data() + size_t{x} * 3;
            out[0] = static_cast<float>(stored(0) * 100.0 / top);
            for (uint32_t c = 1; c < 3; ++c) {
              double value = stored(c);
              if (photometric_ == PHOTOMETRIC_ICCLAB) {
                value -= whole / 2;
              } else if (value >= whole / 2) {
                value -= whole;
              }
              out[c] = static_cast<float>(bits_ == 8 ? value : value / 256.0);
            }
            break;
          }
        }
        // Associated alpha multiplied the colours; ours keep them apart.
        if (alpha_ == EXTRASAMPLE_ASSOCALPHA && !lab) {
          for (double& c : colour) c = alpha > 0 ? c / alpha : 0;
        }
        uint8_t* p = pixels.data() + size_t{x} * 4;
        p[0] = ToByte(colour[swap ? 2 : 0]);
        p[1] = ToByte(colour[1]);
        p[2] = ToByte(colour[swap ? 0 : 2]);
        p[3] = ToByte(alpha);
      }
      if (lab && !ConvertLabToSrgb(labRow.data(), storedWidth_, pixels.data(), layout))
        return false;
      writer.PutRow(static_cast<int32_t>(bandTop + r), pixels.data());
    }
  }
  return true;
}

}  // namespace velmora::formats::tiff
