/*
 * Prepares and stamps the logo watermark. LoadLogo reads the logo, either one icon entry or a
 * picture from the host's reader. It then either scales the logo's alpha by the opacity, or
 * replaces it with an emboss relief map. ApplyLogo places the result with MarkPosition and turns
 * the top-down y into a stored bottom-up row. It then either alpha-blits the logo, or
 * relief-recolours a crop of the covered area and blits that back. Both must see the same
 * logoEmboss, because that setting decides whether the logo image is a picture or a map.
 */
#include "imaging/watermark/logo_watermark.h"

#include <algorithm>
#include <cctype>

#include "imaging/watermark/icon_file.h"
#include "imaging/watermark/mark_position.h"

namespace velmora::imaging::watermark {
namespace {

// 128 grey is "no relief": ApplyRelief skips every pixel whose map red is exactly 128.
constexpr uint32_t kNeutralGrey = MakePixel(128, 128, 128, 255);

int32_t Channel(uint32_t pixel, int shift) { return static_cast<int32_t>((pixel >> shift) & 0xFF); }

// Negative sizes count as zero, so the pixel loops do not run.
size_t PixelCount(const DibImage* image) {
  return static_cast<size_t>(std::max(Width(image), 0)) * std::max(Height(image), 0);
}

}  // namespace

bool Overlaps(const DibImage* image, int64_t x, int64_t y, int64_t w, int64_t h) {
  // The ranges are half-open. With a width of 100, x = 100 misses; x = -20 with w = 20 gives x + w
  // = 0 and misses too.
  return x < Width(image) && y < Height(image) && x + w > 0 && y + h > 0;
}

std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder name, so "a.b/logo" gives "". Only '/'
  // separates folders here.
  if (dot == std::string::npos || dot < nameStart) return "";
  std::string extension = path.substr(dot);
  // The unsigned char cast keeps std::tolower away from negative char values, which it does not
  // accept.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

void ScaleAlpha(DibImage* image, int32_t percent) {
  if (image == nullptr) return;
  // Worked example: 50 gives a factor of 0.5f, and alpha 255 becomes 127.5, truncated to 127.
  const float factor = static_cast<float>(static_cast<long double>(percent) * 0.01f);
  uint32_t* pixels = Pixels(image);
  for (size_t i = 0, n = PixelCount(image); i < n; ++i) {
    const auto alpha = static_cast<int64_t>(static_cast<long double>(pixels[i] >> 24) * factor);
    pixels[i] = (pixels[i] & 0x00FFFFFF) |
                (static_cast<uint32_t>(std::clamp<int64_t>(alpha, 0, 255)) << 24);
  }
}

void ComputeEmbossMap(const uint32_t* picture, int32_t width, int32_t height, uint32_t* map) {
  // Every border pixel keeps the neutral grey. A picture narrower or lower than 3 pixels comes out
  // all grey.
  std::fill_n(map, static_cast<size_t>(width) * height, kNeutralGrey);
  for (int32_t row = 1; row + 1 < height; ++row) {
    for (int32_t x = 1; x + 1 < width; ++x) {
      // A: one left and one lower on screen (stored row - 1); B: one right and one higher.
      const uint32_t a = picture[static_cast<size_t>(row - 1) * width + (x - 1)];
      const uint32_t b = picture[static_cast<size_t>(row + 1) * width + (x + 1)];
      int32_t sum = 0;
      // Each colour channel's difference is halved with truncation toward zero, summed, then
      // divided by 3. For example, a white a and a black b give 127 * 3 = 381, so grey is 128 +
      // 127 = 255; the reverse gives 128 - 127 = 1.
      for (int shift : {0, 8, 16}) sum += (Channel(a, shift) - Channel(b, shift)) / 2;
      const auto grey = static_cast<uint32_t>(std::clamp(128 + sum / 3, 0, 255));
      map[static_cast<size_t>(row) * width + x] = MakePixel(grey, grey, grey, 255);
    }
  }
}

DibImage* MakeEmbossMap(RasterServices* raster, const DibImage* picture) {
  if (raster == nullptr || picture == nullptr) return nullptr;
  // No pixels are passed in, because ComputeEmbossMap overwrites every pixel of the new map.
  DibImage* map = raster->CreateImage32(Width(picture), Height(picture), nullptr);
  if (map == nullptr) return nullptr;
  ComputeEmbossMap(Pixels(picture), Width(picture), Height(picture), Pixels(map));
  return map;
}

void ApplyRelief(DibImage* region, const DibImage* map) {
  if (region == nullptr || map == nullptr || Width(region) != Width(map) ||
      Height(region) != Height(map)) {
    return;
  }
  uint32_t* pixels = Pixels(region);
  const uint32_t* relief = Pixels(map);
  for (size_t i = 0, n = PixelCount(region); i < n; ++i) {
    // The map is grey, so its red channel alone gives the ratio to neutral 128.
    const long double ratio = Channel(relief[i], 16) / 128.0L;
    if (ratio == 1) continue;
    uint32_t out = pixels[i] & 0xFF000000;
    if (ratio > 1) {
      // Lightening mixes each channel toward 255. For example, map 192 gives ratio 1.5 and k =
      // 127; a channel of 100 becomes (127 * 255 + 100 * 128) / 255 = 177.
      const int32_t k = std::clamp(static_cast<int32_t>((ratio - 1) * 255), 0, 255);
      for (int shift : {0, 8, 16}) {
        const int32_t c = Channel(pixels[i], shift);
        out |= static_cast<uint32_t>(std::min(255, (k * 255 + c * (255 - k)) / 255)) << shift;
      }
    } else {
      // Darkening scales each channel by k / 255, plus a small (255 - k) / 255 term. For example,
      // map 64 gives ratio 0.5 and k = 127; a channel of 200 becomes (200 * 127 + 128) / 255 =
      // 100.
      const int32_t k = std::clamp(static_cast<int32_t>(ratio * 255), 0, 255);
      for (int shift : {0, 8, 16}) {
        const int32_t c = Channel(pixels[i], shift);
        out |= static_cast<uint32_t>(std::min(255, (c * k + 255 - k) / 255)) << shift;
      }
    }
    pixels[i] = out;
  }
}

DibImage* LoadLogo(const WatermarkSettings& settings, const WatermarkServices& services) {
  if (settings.logoPath.empty() || services.raster == nullptr) return nullptr;
  DibImage* picture = nullptr;
  // The extension is compared lower-cased, so "LOGO.ICO" also goes through the icon reader. Other
  // files need services.readImage.
  if (LowerExtension(settings.logoPath) == ".ico") {
    picture = ReadIconImage(services.raster, settings.logoPath, settings.logoIconIndex);
  } else if (services.readImage) {
    picture = services.readImage(settings.logoPath);
  }
  if (picture == nullptr) return nullptr;
  if (settings.logoEmboss != 0) {
    DibImage* map = MakeEmbossMap(services.raster, picture);
    // The source picture is freed even when MakeEmbossMap fails, and then null is returned.
    services.raster->FreeImage32(picture);
    return map;
  }
  // Only the plain logo gets its opacity here. An embossed logo gets it in ApplyLogo, on the
  // recoloured region.
  ScaleAlpha(picture, settings.logoOpacity);
  return picture;
}

void ApplyLogo(const WatermarkSettings& settings, const WatermarkServices& services,
               DibImage* image, const DibImage* logo) {
  if (image == nullptr || logo == nullptr || services.raster == nullptr) return;
  RasterServices& raster = *services.raster;
  const int32_t w = Width(logo), h = Height(logo);
  const MarkPoint at = MarkPosition(settings.logoAnchor, settings.logoOffsetX, settings.logoOffsetY,
                                    Width(image), Height(image), w, h);
  if (!Overlaps(image, at.x, at.y, w, h)) return;
  // For example, an image 100 high with a 20-high mark whose top is at y 10 gives stored row 70.
  const int32_t row = StoredRow(Height(image), h, at.y);
  if (settings.logoEmboss == 0) {
    raster.Blit(image, at.x, row, logo, 1);
    return;
  }
  // The relief recolours a copy of the covered part, which then goes back over the
  // untouched picture with the logo's opacity.
  OwnedImage region(&raster, raster.CropCopy(image, at.x, row, at.x + w, row + h, nullptr));
  if (!region) return;
  ApplyRelief(region.get(), logo);
  // The region keeps the image's own alpha scaled by the opacity. That alpha decides how strongly
  // the relief copy covers the original when it is blitted back.
  ScaleAlpha(region.get(), settings.logoOpacity);
  raster.Blit(image, at.x, row, region.get(), 1);
}

}  // namespace velmora::imaging::watermark
