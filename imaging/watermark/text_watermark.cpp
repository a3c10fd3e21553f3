/*
 * Draws the text watermark. DrawTextWatermark expands the date tokens, opens the font, measures
 * the text and places it with MarkPosition. It may first paste a background box: filled with the
 * background colour and opacity, sized from the margins, with its ends optionally rounded by cap
 * images that mask its alpha. The text image is rendered twice: once with the text colour as both
 * ink and paper for a solid colour, and once white on black, whose red channel times the opacity
 * becomes the alpha. MakeTextImage opens the font a second time.
 */
#include "imaging/watermark/text_watermark.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "imaging/watermark/logo_watermark.h"

namespace velmora::imaging::watermark {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
// The float nearest 1/255; with the product in extended precision 255 * 255 gives 255.
constexpr float kOneOver255 = 0.003921569f;

uint32_t ClampByte(int64_t value) {
  return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 255));
}

// Alpha-pastes `picture` with its top-left at (x, y), y downwards.
void PasteAt(RasterServices& raster, DibImage* image, const DibImage* picture, int32_t x,
             int32_t y) {
  // Marks lying wholly outside the image are skipped. The top-down y is converted to the stored
  // row that Blit takes.
  if (!Overlaps(image, x, y, Width(picture), Height(picture))) return;
  raster.Blit(image, x, StoredRow(Height(image), Height(picture), y), picture, 1);
}

// Cuts the rounded ends out of `box`: a white mask gets the caps pasted over it, and its
// red channel scales the box's alpha. A cap that cannot be read leaves its end square.
void RoundTheEnds(const WatermarkServices& services, DibImage* box) {
  RasterServices& raster = *services.raster;
  const int32_t width = Width(box), height = Height(box);
  OwnedImage mask(&raster, raster.CreateImage32(width, height, nullptr));
  if (!mask) return;
  raster.FillImage32(mask.get(), 0xFFFFFFFF);
  // Each cap is half the box's height wide; for example, height 21 gives caps 10 wide at x 0 and x
  // width - 10.
  const int32_t capWidth = height / 2;
  struct End {
    const char* file;
    int32_t x;
  };
  for (const End& end : {End{kLeftCapFile, 0}, End{kRightCapFile, width - capWidth}}) {
    // A box too low for a cap (height 1) keeps both ends square.
    if (capWidth < 1 || !services.readImage || services.dataFolder.empty()) break;
    OwnedImage cap(&raster, services.readImage(services.dataFolder + "/" + end.file));
    // A missing cap only leaves its own end square; the other end is still tried.
    if (!cap) continue;
    OwnedImage resized(&raster, raster.ResizedCopy32(cap.get(), capWidth, height, nullptr));
    if (!resized) continue;
    // Each cap is blended over the white mask; where a cap darkens the mask's red, the box becomes
    // more transparent there.
    raster.Blit(mask.get(), end.x, 0, resized.get(), 1);
  }
  uint32_t* pixels = Pixels(box);
  const uint32_t* coverage = Pixels(mask.get());
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    // Where the mask stays white (red 255), the box alpha is kept; lower red scales it down
    // proportionally.
    const uint32_t alpha = MaskedAlpha(pixels[i] >> 24, (coverage[i] >> 16) & 0xFF);
    pixels[i] = (pixels[i] & 0x00FFFFFF) | (alpha << 24);
  }
}

}  // namespace

uint32_t BoxPixel(const WatermarkSettings& settings) {
  // backgroundOpacity times 255 is truncated and clamped into 0..255. It becomes the alpha byte
  // over the background colour.
  const auto alpha =
      static_cast<int64_t>(static_cast<long double>(settings.backgroundOpacity) * 255);
  return ColourToPixel(settings.backgroundColor) | (ClampByte(alpha) << 24);
}

uint32_t MaskedAlpha(uint32_t alpha, uint32_t maskRed) {
  // For example, alpha 200 with mask red 255 stays 200; with mask red 128 it gives 200 * 128 / 255
  // = 100.39, truncated to 100.
  return ClampByte(static_cast<int64_t>(static_cast<long double>(alpha) * maskRed * kOneOver255));
}

uint32_t TextAlpha(int32_t opacityPercent, uint32_t coverage) {
  // The percentage times 0.01f is multiplied by the coverage in extended precision, with no
  // rounding back to float, and then truncated and clamped.
  return ClampByte(static_cast<int64_t>(static_cast<long double>(opacityPercent) * 0.01f *
                                        static_cast<long double>(coverage)));
}

imaging::text::TextExtent MeasureWatermarkText(const WatermarkSettings& settings, std::string_view text) {
  const auto font = imaging::text::TextRenderer::Open(settings.textFont);
  // A font that cannot be opened measures as an empty extent.
  return font ? font->Measure(text) : imaging::text::TextExtent{};
}

MarkPoint TextPosition(const WatermarkSettings& settings, int32_t imageWidth, int32_t imageHeight,
                       std::string_view text, imaging::text::TextExtent extent) {
  // Empty text is placed at (0, 0). MarkPosition also returns (0, 0) for sizes below 1.
  if (text.empty()) return {};
  return MarkPosition(settings.textAnchor, settings.textOffsetX, settings.textOffsetY, imageWidth,
                      imageHeight, extent.width, extent.height);
}

BoxPlacement PlaceTextBox(const WatermarkSettings& settings, int32_t imageWidth, MarkPoint textAt,
                          int32_t cx, int32_t cy) {
  const int64_t width = settings.fitToWidth != 0
                            ? imageWidth
                            : std::llabs(int64_t{settings.marginLeft} + settings.marginRight + cx);
  const int64_t height = std::llabs(int64_t{settings.marginTop} + settings.marginBottom + cy);
  auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  BoxPlacement box;
  box.x = settings.fitToWidth != 0 ? 0 : clamp32(int64_t{textAt.x} - settings.marginLeft);
  // The box top is one row below textAt.y minus the top margin; for example, text at y 30 with a
  // top margin of 5 gives 26.
  box.y = clamp32(int64_t{textAt.y} - settings.marginTop + 1);
  // Width and height are only filled in for a positive size the host allows; callers treat a size
  // below 1 as no box.
  if (width > 0 && height > 0 && IsAllowedImageSize(width, height)) {
    box.width = static_cast<int32_t>(width);
    box.height = static_cast<int32_t>(height);
  }
  return box;
}

DibImage* MakeTextBox(const WatermarkSettings& settings, const WatermarkServices& services,
                      const DibImage* image, int32_t cx, int32_t cy) {
  if (image == nullptr || services.raster == nullptr) return nullptr;
  // Only the box size is needed here, so the text position is left at (0, 0); DrawTextWatermark
  // places the box later.
  const BoxPlacement placement = PlaceTextBox(settings, Width(image), {}, cx, cy);
  if (placement.width < 1 || placement.height < 1) return nullptr;
  DibImage* box = services.raster->CreateImage32(placement.width, placement.height, nullptr);
  if (box == nullptr) return nullptr;
  services.raster->FillImage32(box, BoxPixel(settings));
  // Rounding the ends only changes alpha, so the colour fill stays intact under the caps.
  if (settings.roundCorners != 0) RoundTheEnds(services, box);
  return box;
}

DibImage* RenderTextBitmap(const WatermarkServices& services, const imaging::text::TextRenderer& font,
                           const DibImage* image, std::string_view text, uint32_t textColour,
                           uint32_t fillColour) {
  if (image == nullptr || services.raster == nullptr) return nullptr;
  const imaging::text::Coverage coverage = font.Render(text);
  if (coverage.width < 1 || coverage.height < 1 ||
      !IsAllowedImageSize(coverage.width, coverage.height)) {
    return nullptr;
  }
  DibImage* bitmap = services.raster->CreateImage32(coverage.width, coverage.height, nullptr);
  if (bitmap == nullptr) return nullptr;
  const uint32_t ink = ColourToPixel(textColour), paper = ColourToPixel(fillColour);
  uint32_t* pixels = Pixels(bitmap);
  for (int32_t y = 0; y < coverage.height; ++y) {
    // The coverage is walked from the top, and its row y is written to stored row height - 1 - y,
    // because the bitmap is bottom-up.
    uint32_t* row = pixels + static_cast<size_t>(coverage.height - 1 - y) * coverage.width;
    for (int32_t x = 0; x < coverage.width; ++x) {
      const uint32_t inked = coverage.At(x, y);
      // The alpha of 15 is only a placeholder; MakeTextImage overwrites every pixel's alpha.
      uint32_t pixel = 15u << 24;  // the callers set the alpha they need
      for (int shift : {0, 8, 16}) {
        const uint32_t a = (ink >> shift) & 0xFF, b = (paper >> shift) & 0xFF;
        // The +127 rounds to the nearest value. For example, ink 255, paper 0 and coverage 128
        // give (32640 + 127) / 255 = 128.
        pixel |= ((a * inked + b * (255 - inked) + 127) / 255) << shift;
      }
      row[x] = pixel;
    }
  }
  return bitmap;
}

DibImage* MakeTextImage(const WatermarkSettings& settings, const WatermarkServices& services,
                        const DibImage* image, std::string_view text) {
  if (services.raster == nullptr) return nullptr;
  const auto font = imaging::text::TextRenderer::Open(settings.textFont);
  if (!font) return nullptr;
  // Ink and paper have the same colour, so every pixel is the plain text colour. The shape comes
  // only from the second render.
  OwnedImage colour(services.raster, RenderTextBitmap(services, *font, image, text,
                                                      settings.textColor, settings.textColor));
  if (!colour) return nullptr;
  // The white-on-black render carries the coverage in each channel; the loop below reads its red
  // channel.
  OwnedImage coverage(services.raster,
                      RenderTextBitmap(services, *font, image, text, kWhite, kBlack));
  if (!coverage) return nullptr;
  uint32_t* pixels = Pixels(colour.get());
  const uint32_t* white = Pixels(coverage.get());
  for (size_t i = 0, n = static_cast<size_t>(Width(colour.get())) * Height(colour.get()); i < n;
       ++i) {
    const uint32_t alpha = TextAlpha(settings.textOpacity, (white[i] >> 16) & 0xFF);
    pixels[i] = (pixels[i] & 0x00FFFFFF) | (alpha << 24);
  }
  // Release hands the colour bitmap to the caller; the coverage bitmap is freed when this function
  // returns.
  return colour.Release();
}

void DrawTextWatermark(const WatermarkSettings& settings, const WatermarkServices& services,
                       DibImage* image, const std::string& sourcePath, const imaging::dates::Clock& now) {
  if (image == nullptr || services.raster == nullptr) return;
  const std::string text =
      imaging::dates::ExpandDateTokens(settings.watermarkText, sourcePath, settings.dateSource, now);
  // Text that expands to nothing draws neither the text nor its box.
  if (text.empty()) return;
  // A font that cannot be found loses the mark, box and all.
  const auto font = imaging::text::TextRenderer::Open(settings.textFont);
  if (!font) return;
  const imaging::text::TextExtent extent = font->Measure(text);
  const MarkPoint at = TextPosition(settings, Width(image), Height(image), text, extent);

  // The box is pasted before the text, so the text lies over it.
  if (settings.backgroundEnabled != 0) {
    OwnedImage box(services.raster,
                   MakeTextBox(settings, services, image, extent.width, extent.height));
    if (box) {
      // PlaceTextBox runs a second time with the real text position; this time only its x and y
      // are used.
      const BoxPlacement place =
          PlaceTextBox(settings, Width(image), at, extent.width, extent.height);
      PasteAt(*services.raster, image, box.get(), place.x, place.y);
    }
  }
  // MakeTextImage opens the font again and renders the text twice more. If any of that fails, only
  // the text is lost, and a box already pasted stays.
  OwnedImage textImage(services.raster, MakeTextImage(settings, services, image, text));
  if (textImage) PasteAt(*services.raster, image, textImage.get(), at.x, at.y);
}

}  // namespace velmora::imaging::watermark
