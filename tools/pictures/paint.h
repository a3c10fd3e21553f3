// A small painter for the built-in pictures: shapes are signed distance fields in pixel
// units (negative inside), filled with anti-aliased edges onto a float canvas with
// straight alpha. Coordinates run from the top-left corner, y downwards; pixel (x, y)
// covers [x, x + 1) x [y, y + 1).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace velmora::tools::pictures {

struct Colour {
  double r = 0, g = 0, b = 0, a = 0;  // 0..1, not premultiplied
};

Colour Rgb(int red, int green, int blue, double alpha = 1.0);
Colour Grey(int level, double alpha = 1.0);
Colour Mix(const Colour& from, const Colour& to, double t);
Colour WithAlpha(const Colour& colour, double alpha);
inline Colour Lighter(const Colour& c, double t) { return Mix(c, Rgb(255, 255, 255, c.a), t); }
inline Colour Darker(const Colour& c, double t) { return Mix(c, Rgb(0, 0, 0, c.a), t); }
// Towards the grey of the same lightness.
Colour Desaturate(const Colour& c, double t);

struct Point {
  double x, y;
};

using Field = std::function<double(double x, double y)>;
using Paint = std::function<Colour(double x, double y)>;

// Shapes.
Field Circle(double cx, double cy, double radius);
Field Box(double x0, double y0, double x1, double y1, double radius = 0);
Field Polygon(std::vector<Point> points);           // any simple polygon
Field Segment(Point a, Point b, double halfWidth);  // a capsule
Field Arc(double cx, double cy, double radius, double fromAngle, double toAngle,
          double halfWidth);  // angles in radians, y downwards, from < to
Field Union(Field a, Field b);
Field Intersect(Field a, Field b);
Field Subtract(Field a, Field b);
Field Grow(Field f, double by);            // positive grows
Field Outline(Field f, double halfWidth);  // a band along the edge
Field Move(Field f, double dx, double dy);
Field Turn(Field f, Point centre, double angle);  // turned by `angle` radians about centre
Field Scale(Field f, double factor);              // about the origin
// Dashes along x (or y): `on` pixels drawn every `period`, starting at `phase`.
Field Dashes(bool alongX, double period, double on, double phase);

// Paints.
Paint Solid(Colour c);
Paint Linear(Point from, Colour a, Point to, Colour b);  // clamped beyond the ends
Paint Vertical(double y0, Colour a, double y1, Colour b);
Paint Radial(Point centre, double radius, Colour inner, Colour outer);
Paint Turn(Paint p, Point centre, double angle);
Paint Scale(Paint p, double factor);

// Pixels per unit of the canvases made from now on: the pictures are drawn in the same
// units at 1 and, for dense screens, at 2 pixels per unit.
void SetDrawScale(int scale);

class Canvas {
 public:
  // width x height units, of DrawScale() pixels each way.
  Canvas(int width, int height, Colour fill = {});
  // In units; shapes, paints, Draw, Crop and Map all speak units.
  int width() const { return width_ / scale_; }
  int height() const { return height_ / scale_; }
  // In pixels.
  int PixelWidth() const { return width_; }
  int PixelHeight() const { return height_; }
  Colour& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const Colour& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  // Lays `c` over pixel (x, y) with the given coverage.
  void Blend(int x, int y, const Colour& c, double coverage);
  void Fill(const Field& shape, const Paint& paint, double opacity = 1.0);
  void Fill(const Field& shape, const Colour& colour, double opacity = 1.0) {
    Fill(shape, Solid(colour), opacity);
  }
  // A soft shadow of `shape`: full strength `softness` pixels inside its edge, none
  // `softness` pixels outside.
  void Shadow(const Field& shape, const Colour& colour, double softness);
  // Another canvas laid over this one with its top-left corner at (x, y).
  void Draw(const Canvas& other, int x, int y, double opacity = 1.0);
  Canvas Crop(int x, int y, int width, int height) const;
  // Every pixel through `f`.
  void Map(const std::function<Colour(int x, int y, const Colour&)>& f);

  // 8-bit pixels: B, G, R, A from the bottom row up (TGA), or R, G, B, A from the top.
  std::vector<uint8_t> BgraBottomUp() const;
  std::vector<uint8_t> RgbaTopDown() const;

 private:
  int scale_;
  int width_, height_;  // pixels
  std::vector<Colour> pixels_;
};

uint8_t ToByte(double unit);

}  // namespace velmora::tools::pictures
