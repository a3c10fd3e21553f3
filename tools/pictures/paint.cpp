/*
 * Provides colours, shapes, paints and a raster canvas for drawing pictures in code. A Field
 * returns a signed distance in units, negative inside; combinators build new Fields from old ones
 * by taking min and max, shifting or turning the sample point, or offsetting the distance. A Paint
 * returns a colour at each point. A Canvas stores unit-range RGBA per pixel and fills Fields with
 * antialiased coverage, blending source-over, before exporting bytes. The global draw scale is
 * read only when a Canvas is constructed, so SetDrawScale must come before the canvases it is
 * meant to affect.
 */
#include "tools/pictures/paint.h"

#include <algorithm>
#include <cmath>

namespace velmora::tools::pictures {
namespace {

// Three per side gives 9 samples for each pixel within one pixel of an edge; deeper pixels skip
// sampling entirely.
constexpr int kSamples = 3;  // per side, for edge pixels

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double Length(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

// Components given as 0..255 become 0..1 fractions; nothing clamps them here, and ToByte clamps on
// export.
Colour Rgb(int red, int green, int blue, double alpha) {
  return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

Colour Grey(int level, double alpha) { return Rgb(level, level, level, alpha); }

Colour Mix(const Colour& from, const Colour& to, double t) {
  // Clamping t makes gradients hold their end colours beyond their end points.
  t = Clamp01(t);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Colour WithAlpha(const Colour& colour, double alpha) {
  return {colour.r, colour.g, colour.b, alpha};
}

Colour Desaturate(const Colour& c, double t) {
  // Luma weights 0.3, 0.59 and 0.11 give the grey level; t = 1 turns the colour fully grey, and
  // alpha is kept.
  const double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
  return Mix(c, {l, l, l, c.a}, t);
}

Field Circle(double cx, double cy, double radius) {
  return [=](double x, double y) { return Length(x - cx, y - cy) - radius; };
}

// Signed distance to a rounded rectangle; q measures how far the point lies past the inner
// rectangle on whose corners the corner circles are centred. The radius is capped at half the
// shorter side, so Box(0, 0, 10, 4, 9) uses radius 2 and becomes a capsule.
Field Box(double x0, double y0, double x1, double y1, double radius) {
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const double hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
  radius = std::min({radius, hx, hy});
  return [=](double x, double y) {
    const double qx = std::abs(x - cx) - hx + radius;
    const double qy = std::abs(y - cy) - hy + radius;
    return Length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
  };
}

// The distance is the least distance to any edge, kept squared until the end. The sign flips at
// each edge that crosses the horizontal line through the point on the tested side, an even-odd
// count, so points inside come out negative. points[0] is read, so at least one point is needed.
Field Polygon(std::vector<Point> points) {
  return [points = std::move(points)](double x, double y) {
    const size_t n = points.size();
    double d = (x - points[0].x) * (x - points[0].x) + (y - points[0].y) * (y - points[0].y);
    double sign = 1;
    // j trails i by one and starts at the last point, so the final edge joins the last point back
    // to the first.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const Point& a = points[i];
      const Point& b = points[j];
      const double ex = b.x - a.x, ey = b.y - a.y;
      const double wx = x - a.x, wy = y - a.y;
      const double h = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
      const double bx = wx - ex * h, by = wy - ey * h;
      d = std::min(d, bx * bx + by * by);
      const bool c1 = y >= a.y, c2 = y<b.y, c3 = ex * wy> ey * wx;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
  };
}

Field Segment(Point a, Point b, double halfWidth) {
  return [=](double x, double y) {
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double wx = x - a.x, wy = y - a.y;
    const double len2 = ex * ex + ey * ey;
    // A zero-length segment makes h 0, so the shape becomes a disc of halfWidth around a.
    const double h = len2 > 0 ? Clamp01((wx * ex + wy * ey) / len2) : 0;
    return Length(wx - ex * h, wy - ey * h) - halfWidth;
  };
}

Field Arc(double cx, double cy, double radius, double fromAngle, double toAngle, double halfWidth) {
  const Point a{cx + radius * std::cos(fromAngle), cy + radius * std::sin(fromAngle)};
  const Point b{cx + radius * std::cos(toAngle), cy + radius * std::sin(toAngle)};
  return [=](double x, double y) {
    double angle = std::atan2(y - cy, x - cx);
    const double turn = 2 * 3.14159265358979323846;
    while (angle < fromAngle) angle += turn;
    if (angle <= toAngle) return std::abs(Length(x - cx, y - cy) - radius) - halfWidth;
    // Outside the angular span, the distance is to the nearer end point, so the arc ends in round
    // caps.
    return std::min(Length(x - a.x, y - a.y), Length(x - b.x, y - b.y)) - halfWidth;
  };
}

Field Union(Field a, Field b) {
  return [=](double x, double y) { return std::min(a(x, y), b(x, y)); };
}

Field Intersect(Field a, Field b) {
  return [=](double x, double y) { return std::max(a(x, y), b(x, y)); };
}

Field Subtract(Field a, Field b) {
  // max(a, -b) keeps what is inside a and outside b.
  return [=](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}

Field Grow(Field f, double by) {
  // A positive amount enlarges the shape by that distance and a negative one shrinks it; corners
  // round off as they grow.
  return [=](double x, double y) { return f(x, y) - by; };
}

Field Outline(Field f, double halfWidth) {
  // A band 2·halfWidth wide centred on the shape's edge.
  return [=](double x, double y) { return std::abs(f(x, y)) - halfWidth; };
}

Field Move(Field f, double dx, double dy) {
  // Sampling at (x - dx, y - dy) moves the shape by (+dx, +dy): right and down.
  return [=](double x, double y) { return f(x - dx, y - dy); };
}

namespace {

// The point that lands on (x, y) after turning by `angle` about `centre`.
Point Unturned(double x, double y, Point centre, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = x - centre.x, dy = y - centre.y;
  // The inverse rotation. Since y grows downward, a positive angle turns shapes clockwise on
  // screen.
  return {centre.x + dx * c + dy * s, centre.y - dx * s + dy * c};
}

}  // namespace

Field Turn(Field f, Point centre, double angle) {
  return [=](double x, double y) {
    const Point p = Unturned(x, y, centre, angle);
    return f(p.x, p.y);
  };
}

Field Scale(Field f, double factor) {
  // Multiplying by factor keeps the distance in output units after the point is scaled.
  return [=](double x, double y) { return f(x / factor, y / factor) * factor; };
}

Field Dashes(bool alongX, double period, double on, double phase) {
  return [=](double x, double y) {
    const double t = alongX ? x : y;
    // The double fmod keeps `local` in 0..period even for t below phase. With period 14 and on 8,
    // t = phase - 4 gives 10, in a gap at distance 2. Inside a dash the value is minus the
    // distance to the nearer dash end.
    const double local = std::fmod(std::fmod(t - phase, period) + period, period);
    if (local < on) return -std::min(local, on - local);
    return std::min(local - on, period - local);
  };
}

Paint Turn(Paint p, Point centre, double angle) {
  return [=](double x, double y) {
    const Point q = Unturned(x, y, centre, angle);
    return p(q.x, q.y);
  };
}

Paint Scale(Paint p, double factor) {
  return [=](double x, double y) { return p(x / factor, y / factor); };
}

Paint Solid(Colour c) {
  return [=](double, double) { return c; };
}

Paint Linear(Point from, Colour a, Point to, Colour b) {
  const double ex = to.x - from.x, ey = to.y - from.y;
  const double len2 = ex * ex + ey * ey;
  return [=](double x, double y) {
    const double t = len2 > 0 ? ((x - from.x) * ex + (y - from.y) * ey) / len2 : 0;
    return Mix(a, b, t);
  };
}

Paint Vertical(double y0, Colour a, double y1, Colour b) { return Linear({0, y0}, a, {0, y1}, b); }

Paint Radial(Point centre, double radius, Colour inner, Colour outer) {
  return [=](double x, double y) {
    return Mix(inner, outer, Length(x - centre.x, y - centre.y) / radius);
  };
}

namespace {
// Read by each Canvas as it is constructed.
int drawScale = 1;
}  // namespace

// Values below 1 become 1.
void SetDrawScale(int scale) { drawScale = scale < 1 ? 1 : scale; }

// Sizes are given in units and multiplied by the scale of this moment. A later SetDrawScale leaves
// existing canvases unchanged.
Canvas::Canvas(int width, int height, Colour fill)
    : scale_(drawScale),
      width_(width * drawScale),
      height_(height * drawScale),
      pixels_(static_cast<size_t>(width_) * height_, fill) {}

// Source-over blending of unpremultiplied colours; pixels off the canvas are ignored. On a fully
// transparent pixel, da is 0, so the result is exactly the source colour at alpha sa. With source
// alpha 0.5 over an opaque pixel, the result is the average of the two colours, at alpha 1.
void Canvas::Blend(int x, int y, const Colour& c, double coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const double sa = Clamp01(c.a * coverage);
  if (sa <= 0) return;
  Colour& d = At(x, y);
  const double da = d.a * (1 - sa);
  const double a = sa + da;
  d = {(c.r * sa + d.r * da) / a, (c.g * sa + d.g * da) / a, (c.b * sa + d.b * da) / a, a};
}

void Canvas::Fill(const Field& shape, const Paint& paint, double opacity) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const double unit = 1.0 / scale_;
      const double cx = (x + 0.5) * unit, cy = (y + 0.5) * unit;
      // Distances are multiplied into pixels, so at scale 2 a unit-thick edge ramp spans two
      // pixels.
      const double d = shape(cx, cy) * scale_;  // in pixels
      double coverage;
      // Pixels a full pixel or more outside are skipped; those a pixel or more inside are covered
      // fully, without sampling.
      if (d >= 1) {
        continue;
      } else if (d <= -1) {
        coverage = 1;
      } else {
        // Edge pixels: a small grid of samples, each with its own linear edge ramp.
        coverage = 0;
        for (int j = 0; j < kSamples; ++j) {
          for (int i = 0; i < kSamples; ++i) {
            const double sx = (x + (i + 0.5) / kSamples) * unit;
            const double sy = (y + (j + 0.5) / kSamples) * unit;
            // Each sample's distance is measured in sub-sample widths, so a sample's coverage
            // falls from 1 to 0 within a third of a pixel across the edge.
            coverage += Clamp01(0.5 - shape(sx, sy) * scale_ * kSamples);
          }
        }
        coverage /= kSamples * kSamples;
      }
      // The paint is sampled once, at the pixel centre, even for edge pixels.
      Blend(x, y, paint(cx, cy), coverage * opacity);
    }
  }
}

void Canvas::Shadow(const Field& shape, const Colour& colour, double softness) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // Unlike Fill, the distance stays in units, so softness is in units at any scale.
      const double d = shape((x + 0.5) / scale_, (y + 0.5) / scale_);
      // Coverage falls from 1 at distance -softness to 0 at +softness, smoothstepped: 0.5 on the
      // edge, and 0 for any pixel farther out than softness.
      const double t = Clamp01((softness - d) / (2 * softness));
      Blend(x, y, colour, t * t * (3 - 2 * t));
    }
  }
}

void Canvas::Draw(const Canvas& other, int x, int y, double opacity) {
  for (int j = 0; j < other.height_; ++j) {
    for (int i = 0; i < other.width_; ++i) {
      // x and y are in units. The other canvas's pixels are copied one to one, so they line up
      // only when both canvases share a scale.
      Blend(x * scale_ + i, y * scale_ + j, other.At(i, j), opacity);
    }
  }
}

Canvas Canvas::Crop(int x, int y, int width, int height) const {
  // The rectangle is in units; the new canvas takes the current draw scale, and source pixels off
  // this canvas leave `out` at its initial colour.
  Canvas out(width, height);
  for (int j = 0; j < out.height_; ++j) {
    for (int i = 0; i < out.width_; ++i) {
      const int sx = x * scale_ + i, sy = y * scale_ + j;
      if (sx >= 0 && sy >= 0 && sx < width_ && sy < height_) out.At(i, j) = At(sx, sy);
    }
  }
  return out;
}

void Canvas::Map(const std::function<Colour(int x, int y, const Colour&)>& f) {
  for (int y = 0; y < height_; ++y) {
    // Integer division passes unit coordinates, so at scale 2 pixels 4 and 5 both receive 2, and
    // the result repeats over 2 x 2 blocks.
    for (int x = 0; x < width_; ++x) At(x, y) = f(x / scale_, y / scale_, At(x, y));
  }
}

// Clamps, then rounds to nearest: 0.5 gives 127.5, which rounds to 128.
uint8_t ToByte(double unit) { return static_cast<uint8_t>(std::lround(Clamp01(unit) * 255)); }

std::vector<uint8_t> Canvas::BgraBottomUp() const {
  std::vector<uint8_t> out;
  out.reserve(pixels_.size() * 4);
  // Bottom row first, in B, G, R, A order, as the bottom-up 32-bit TGA in make_pictures expects.
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      const Colour& c = At(x, y);
      out.insert(out.end(), {ToByte(c.b), ToByte(c.g), ToByte(c.r), ToByte(c.a)});
    }
  }
  return out;
}

std::vector<uint8_t> Canvas::RgbaTopDown() const {
  std::vector<uint8_t> out;
  out.reserve(pixels_.size() * 4);
  // Top row first, in R, G, B, A order, as passed to EncodePng for the icon.
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Colour& c = At(x, y);
      out.insert(out.end(), {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)});
    }
  }
  return out;
}

}  // namespace velmora::tools::pictures
