/*
 * Computes the normalised crop rectangles the renderers share and turns them into pixels.
 * ComputeSmartRect centres a rectangle of the target's proportions. ToPixelRect and the turn
 * functions map fractions onto whole pixels of a given picture size. CropTopDown flips a top-down
 * pixel rectangle into the bottom-up rows the raster crop-copy reads. All size arithmetic runs
 * through Trunc in long double and returns to float through Fraction, so converted or turned edges
 * fall on whole pixels.
 */
#include "imaging/crop.h"

#include <algorithm>

namespace velmora::imaging {
namespace {

// Rectangle arithmetic runs in extended precision and truncates toward zero, so that
// the edges land on the same pixels on every machine.
int32_t Trunc(long double value) { return static_cast<int32_t>(value); }

float Fraction(long double numerator, long double denominator) {
  return static_cast<float>(numerator / denominator);
}

}  // namespace

bool IsWholePicture(const CropRect& rect) {
  return rect.left == 0.0f && rect.top == 0.0f && rect.right == 1.0f && rect.bottom == 1.0f;
}

PixelRect ToPixelRect(const CropRect& rect, int32_t width, int32_t height) {
  const long double w = width;
  const long double h = height;
  return {Trunc(w * rect.left), Trunc(h * rect.top), Trunc(w * rect.right), Trunc(h * rect.bottom)};
}

bool ComputeSmartRect(int32_t displayedWidth, int32_t displayedHeight, int32_t targetWidth,
                      int32_t targetHeight, CropRect* rect) {
  if (displayedWidth <= 0 || displayedHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) {
    return false;
  }
  const int32_t dw = displayedWidth;
  const int32_t dh = displayedHeight;
  const long double tw = targetWidth;
  const long double th = targetHeight;
  int32_t cw;
  int32_t ch;
  // The landscape case tries the full width first. For example, 400x300 displayed with a 16x9
  // target gives ch = trunc(9/16*400) = 225 <= 300, so cw = 400 and the rectangle runs from top
  // 38/300 to bottom 262/300.
  if (dw >= dh) {
    ch = Trunc(th / tw * dw);
    if (ch <= dh) {
      cw = dw;
    } else {
      cw = Trunc(tw / th * dh);
      ch = dh;
    }
  } else {
    cw = Trunc(tw / th * dh);
    if (cw <= dw) {
      ch = dh;
    } else {
      ch = Trunc(th / tw * dw);
      cw = dw;
    }
  }
  // The halves use integer division, so an odd size loses a pixel: the rectangle is 2*(cw/2) wide,
  // centred on dw/2.
  rect->left = Fraction(dw / 2 - cw / 2, dw);
  rect->right = Fraction(dw / 2 + cw / 2, dw);
  rect->top = Fraction(dh / 2 - ch / 2, dh);
  rect->bottom = Fraction(dh / 2 + ch / 2, dh);
  return true;
}

CropRect TurnRectRight(const CropRect& rect, int32_t width, int32_t height) {
  // b x c before the turn, c x b after it.
  const long double b = width;
  const long double c = height;
  const long double newWidth = c;
  const long double newHeight = b;
  if (width <= 0 || height <= 0) return rect;
  // A clockwise turn sends (x, y) to (c - y, x). For example, 400x300 with rect 0.25, 0.1, 0.75,
  // 0.5 gives left (300-150)/300 = 0.5, top 100/400 = 0.25, right 270/300 = 0.9 and bottom 300/400
  // = 0.75.
  return {Fraction(Trunc(newWidth - c * rect.bottom), newWidth),
          Fraction(Trunc(b * rect.left), newHeight),
          Fraction(Trunc(newWidth - c * rect.top), newWidth),
          Fraction(Trunc(b * rect.right), newHeight)};
}

CropRect TurnRectLeft(const CropRect& rect, int32_t width, int32_t height) {
  const long double b = width;
  const long double c = height;
  const long double newWidth = c;
  const long double newHeight = b;
  if (width <= 0 || height <= 0) return rect;
  // A counter-clockwise turn sends (x, y) to (y, b - x), so the old top and bottom become the new
  // left and right.
  return {Fraction(Trunc(c * rect.top), newWidth),
          Fraction(Trunc(newHeight - b * rect.right), newHeight),
          Fraction(Trunc(c * rect.bottom), newWidth),
          Fraction(Trunc(newHeight - b * rect.left), newHeight)};
}

DibImage* CropTopDown(RasterServices& raster, const DibImage* image, int32_t x0, int32_t y0,
                      int32_t x1, int32_t y1) {
  if (image == nullptr) return nullptr;
  const int32_t h = Height(image);
  // For example, h = 100 with y from 10 to 40 top-down becomes rows 60 to 90 bottom-up.
  return raster.CropCopy(image, std::min(x0, x1), h - std::max(y0, y1), std::max(x0, x1),
                         h - std::min(y0, y1), nullptr);
}

}  // namespace velmora::imaging
