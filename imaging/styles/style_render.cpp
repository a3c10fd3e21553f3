#include "imaging/styles/style_render.h"

#include <algorithm>
#include <vector>

#include "host/plugin_host.h"
#include "imaging/styles/piece_drawing.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"

namespace velmora::imaging {
namespace {

// The style the selection names, or null.
const ThumbnailStyle* SelectedStyle(const StyleSelection& selection) {
  const int32_t index = selection.styleIndex;
  const auto& styles = GetStyleList();
  if (index < 0 || static_cast<size_t>(index) >= styles.size()) return nullptr;
  return styles[index].get();
}

const DibImage* PieceOf(const StyleComponent& part, int piece) { return part.pieces[piece].get(); }

// Places the four corner pieces of a part at the corners of a W x H area.
template <typename Place>
void PlaceCorners(const StyleComponent& part, int32_t w, int32_t h, Place place) {
  if (const DibImage* p = PieceOf(part, kTopLeft)) place(p, 0, 0);
  if (const DibImage* p = PieceOf(part, kTopRight)) place(p, w - Width(p), 0);
  if (const DibImage* p = PieceOf(part, kBottomLeft)) place(p, 0, h - Height(p));
  if (const DibImage* p = PieceOf(part, kBottomRight)) place(p, w - Width(p), h - Height(p));
}

// Tiles the four edge pieces of a part along the sides of a W x H area, from the top
// or left and one tile past the end (the last one is clipped).
template <typename Place>
void TileEdges(const StyleComponent& part, int32_t w, int32_t h, Place place) {
  if (const DibImage* p = PieceOf(part, kLeftEdge)) {
    for (int32_t i = 0; i <= h / Height(p); ++i) place(p, 0, i * Height(p));
  }
  if (const DibImage* p = PieceOf(part, kRightEdge)) {
    for (int32_t i = 0; i <= h / Height(p); ++i) place(p, w - Width(p), i * Height(p));
  }
  if (const DibImage* p = PieceOf(part, kTopEdge)) {
    for (int32_t i = 0; i <= w / Width(p); ++i) place(p, i * Width(p), 0);
  }
  if (const DibImage* p = PieceOf(part, kBottomEdge)) {
    for (int32_t i = 0; i <= w / Width(p); ++i) place(p, i * Width(p), h - Height(p));
  }
}

// The pieces' values with the last placed piece winning where they overlap (white
// where none lies), so that the picture's own alpha is scaled once, not once per piece.
template <typename PlaceAll>
void ScaleAlphaByPieces(RasterServices* raster, DibImage* image, PlaceAll placeAll) {
  DibImagePtr values(raster->CreateImage32(Width(image), Height(image), nullptr));
  if (!values) return;
  raster->FillImage32(values.get(), 0xFFFFFFFF);
  placeAll([&](const DibImage* p, int32_t x, int32_t y) { DrawPiece(values.get(), p, x, y); });
  SetAlphaFromPiece(image, values.get(), 0, 0);
}

void ApplyCornerMask(RasterServices* raster, const ThumbnailStyle& style, DibImage* image) {
  const int32_t w = Width(image), h = Height(image);
  if (style.kind == kStyleKindPieces) {
    ScaleAlphaByPieces(raster, image, [&](auto place) {
      PlaceCorners(style.parts[kPartCornerMask], w, h, place);
    });
    return;
  }
  // A single-picture style: the picture, made square at the shorter side, centred on
  // black, is the alpha of the whole thumbnail.
  if (!style.picture) return;
  const int32_t side = std::min(w, h);
  DibImagePtr square(raster->CreateImage32(side, side, nullptr));
  DibImagePtr alpha(raster->CreateImage32(w, h, nullptr));
  if (!square || !alpha) return;
  raster->ScaleInto(style.picture.get(), square.get());
  raster->FillImage32(alpha.get(), 0xFF000000);
  DrawPiece(alpha.get(), square.get(), w / 2 - side / 2, h / 2 - side / 2);
  SetAlphaFromPiece(image, alpha.get(), 0, 0);
}

// A copy of a top-down region of the picture, black where it leaves the picture.
DibImagePtr CopyRegion(RasterServices* raster, const DibImage* image, const DibImage* piece,
                       int32_t x, int32_t y) {
  DibImagePtr region(raster->CreateImage32(Width(piece), Height(piece), nullptr));
  if (!region) return nullptr;
  raster->FillImage32(region.get(), 0xFF000000);
  DrawPiece(region.get(), image, -x, -y);
  return region;
}

void ApplyBevel(RasterServices* raster, const ThumbnailStyle& style, DibImage* image) {
  if (style.kind != kStyleKindPieces) return;
  const StyleComponent& part = style.parts[kPartBevel];
  const int32_t w = Width(image), h = Height(image);
  // The corners are taken before the edges are shaded, so that shading them below
  // starts from the untouched picture.
  struct Corner {
    const DibImage* piece;
    int32_t x, y;
    DibImagePtr region;
  };
  std::vector<Corner> corners;
  PlaceCorners(part, w, h, [&](const DibImage* p, int32_t x, int32_t y) {
    corners.push_back({p, x, y, CopyRegion(raster, image, p, x, y)});
  });
  TileEdges(part, w, h,
            [&](const DibImage* p, int32_t x, int32_t y) { ShadeWithPiece(image, p, x, y); });
  for (Corner& corner : corners) {
    if (!corner.region) continue;
    ShadeWithPiece(corner.region.get(), corner.piece, 0, 0);
    DrawPiece(image, corner.region.get(), corner.x, corner.y);
  }
}

bool ApplySoftBorder(RasterServices* raster, const ThumbnailStyle& style, DibImage* image) {
  const StyleComponent& part = style.parts[kPartSoftBorder];
  if (style.kind != kStyleKindPieces || !part.HasAllPieces()) return false;
  const int32_t w = Width(image), h = Height(image);
  ScaleAlphaByPieces(raster, image, [&](auto place) {
    TileEdges(part, w, h, place);
    PlaceCorners(part, w, h, place);
  });
  return true;
}

// A fully transparent pixel stands for "no background": no colour value maps to it.
constexpr uint32_t kNoBackgroundPixel = 0;

// Frames the picture with the shadow part on a larger canvas; the picture is replaced.
bool ApplyShadow(RasterServices* raster, const ThumbnailStyle& style, DibImage*& image,
                 uint32_t backgroundPixel) {
  const StyleComponent& part = style.parts[kPartShadow];
  if (style.kind != kStyleKindPieces || !part.HasAllPieces()) return false;
  const int32_t left = Width(PieceOf(part, kLeftEdge));
  const int32_t right = Width(PieceOf(part, kRightEdge));
  const int32_t top = Height(PieceOf(part, kTopEdge));
  const int32_t bottom = Height(PieceOf(part, kBottomEdge));
  const int64_t cw = int64_t{left} + Width(image) + right;
  const int64_t ch = int64_t{top} + Height(image) + bottom;
  if (!IsAllowedImageSize(cw, ch)) return false;
  DibImage* canvas =
      raster->CreateImage32(static_cast<int32_t>(cw), static_cast<int32_t>(ch), nullptr);
  if (!canvas) return false;
  // Where no frame piece covers the canvas, the background colour shows (or, without
  // one, nothing): the canvas starts transparent, not black.
  raster->FillImage32(canvas, 0);
  auto draw = [&](const DibImage* p, int32_t x, int32_t y) { DrawPiece(canvas, p, x, y); };
  TileEdges(part, Width(canvas), Height(canvas), draw);
  // On a canvas narrower or shorter than two corners, each corner keeps its own half,
  // so that one corner's straight side never covers the other's curve.
  const int64_t w = Width(canvas), h = Height(canvas);
  const int32_t corners[] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
  for (const int32_t corner : corners) {
    const DibImage* p = PieceOf(part, corner);
    if (p == nullptr) continue;
    const bool onLeft = corner == kTopLeft || corner == kBottomLeft;
    const bool onTop = corner == kTopLeft || corner == kTopRight;
    const int32_t x = onLeft ? 0 : static_cast<int32_t>(w) - Width(p);
    const int32_t y = onTop ? 0 : static_cast<int32_t>(h) - Height(p);
    DrawPieceClipped(
        canvas, p, x, y,
        {onLeft ? 0 : w / 2, onTop ? 0 : h / 2, onLeft ? w / 2 : w, onTop ? h / 2 : h});
  }
  if (backgroundPixel != kNoBackgroundPixel) raster->FlattenOnColour(canvas, backgroundPixel);
  BlendOver(canvas, image, left, top);
  raster->FreeImage32(image);
  image = canvas;
  return true;
}

}  // namespace

void RenderStyle(DibImage*& image, uint32_t background, bool ownAlpha) {
  RenderStyle(image, *GetStyleSelection(), background, ownAlpha);
}

void RenderStyle(DibImage*& image, const StyleSelection& selection, uint32_t background,
                 bool ownAlpha) {
  RasterServices* raster = host::Raster();
  if (!image || !raster) return;
  const int32_t flags = selection.effectFlags;
  if (selection.styleIndex == 0 && flags == kEffectOriginal) return;  // the plain rectangle
  const ThumbnailStyle* style = SelectedStyle(selection);
  if (!style) return;
  if (Width(image) <= style->MinimumWidth() || Height(image) <= style->MinimumHeight()) return;

  const uint32_t backgroundPixel =
      background == kTransparentBackground ? kNoBackgroundPixel : ColourValueToPixel(background);
  const auto flatten = [&] {
    if (backgroundPixel != kNoBackgroundPixel) raster->FlattenOnColour(image, backgroundPixel);
  };
  if (ownAlpha) flatten();
  if (flags & kEffectSoftBorder) {
    ApplySoftBorder(raster, *style, image);
    flatten();
    return;
  }
  if (flags & kEffectBevel) ApplyBevel(raster, *style, image);
  if (flags & kEffectCornerMask) ApplyCornerMask(raster, *style, image);
  // A style that cannot draw its shadow still gets the background, so the thumbnail
  // never leaves this step with transparent corners.
  if ((flags & kEffectShadow) && ApplyShadow(raster, *style, image, backgroundPixel)) return;
  flatten();
}

bool HasTransparentPixels(const DibImage* image) {
  if (!image) return false;
  const uint32_t* pixels = Pixels(image);
  const int64_t count = int64_t{Width(image)} * Height(image);
  return std::any_of(pixels, pixels + count, [](uint32_t pixel) { return pixel >> 24 != 255; });
}

int32_t StyleFrameWidth() { return StyleFrameWidth(*GetStyleSelection()); }
int32_t StyleFrameHeight() { return StyleFrameHeight(*GetStyleSelection()); }

int32_t StyleFrameWidth(const StyleSelection& selection) {
  const ThumbnailStyle* style = SelectedStyle(selection);
  if (!style || !(selection.effectFlags & kEffectShadow)) return 0;
  const StyleComponent& part = style->parts[kPartShadow];
  if (style->kind != kStyleKindPieces || !part.HasAllPieces()) return 0;
  return Width(PieceOf(part, kLeftEdge)) + Width(PieceOf(part, kRightEdge));
}

int32_t StyleFrameHeight(const StyleSelection& selection) {
  const ThumbnailStyle* style = SelectedStyle(selection);
  if (!style || !(selection.effectFlags & kEffectShadow)) return 0;
  const StyleComponent& part = style->parts[kPartShadow];
  if (style->kind != kStyleKindPieces || !part.HasAllPieces()) return 0;
  return Height(PieceOf(part, kTopEdge)) + Height(PieceOf(part, kBottomEdge));
}

}  // namespace velmora::imaging
