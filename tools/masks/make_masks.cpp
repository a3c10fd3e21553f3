// Generates the shipped mask pictures into the folder given on the command line:
// "rectangle.png" and the shapes "shape000.png" to "shape128.png". White is where the
// picture stays, black where the background shows, grey in between. Hard-edged shapes
// are either inside tests, anti-aliased by supersampling the pixels their outline
// crosses, or signed distance fields, anti-aliased from the distance; soft shapes are
// evaluated as smooth functions. Random edges and textures use fixed seeds, so every run
// writes the same files. Every shape but the rectangle and the two bands that run off
// the sides keeps a clear margin inside its square, so a stretched mask never touches
// the thumbnail's edge.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/pictures/paint.h"
#include "tools/styles/png_encoder.h"

namespace velmora::tools {
namespace {

// Every mask is 512 x 512 pixels. Coordinate maps pixel 0 to -1 and pixel 512 to 1, so one pixel
// is 2/512 square units.
constexpr int kSize = 512;
// main writes nothing but the rectangle unless AllShapes returns exactly this many shapes, because
// each file name comes from a shape's position in that list.
constexpr size_t kShapeCount = 129;  // shape000 to shape128
constexpr double kPi = 3.14159265358979323846;

// Shapes are described on the square [-1, 1] x [-1, 1], y downwards.
using Inside = std::function<bool(double x, double y)>;
using Opacity = std::function<double(double x, double y)>;

struct Point {
  double x, y;
};

// Even-odd ray casting: a ray from (x, y) to the right flips the result at each edge it crosses.
// The half-open test (a.y > y) != (b.y > y) counts a vertex at height y only once and skips
// horizontal edges, so the division never has a zero divisor.
bool InPolygon(const std::vector<Point>& poly, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// A star (or, with inner == outer, a regular polygon) with its first point at the top.
std::vector<Point> Star(int points, double outer, double inner, double turn = 0) {
  std::vector<Point> poly;
  // A star alternates outer and inner radii, so it needs twice as many corners as points; a
  // regular polygon uses the outer radius only.
  const int corners = inner == outer ? points : 2 * points;
  for (int i = 0; i < corners; ++i) {
    const double r = (inner == outer || i % 2 == 0) ? outer : inner;
    // Angles start at -pi/2, which with y downwards is the top of the square. A 5-pointed star
    // gets 10 corners, 36 degrees apart, with the outer ones at even indices.
    const double a = -kPi / 2 + turn + 2 * kPi * i / corners;
    poly.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return poly;
}

// Strict test, so points exactly on the circle count as outside.
bool InCircle(double x, double y, double cx, double cy, double r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
}

// hx and hy are half sizes and r is the corner radius. q is the position relative to the corner
// circle's centre, folded into one quadrant. Beyond r on either axis is outside; where either q is
// not positive is inside; only the corner squares need the circle test. For example, hx = 0.96 and
// r = 0.22 put the corner centre at x = 0.74.
bool InRoundedBox(double x, double y, double hx, double hy, double r) {
  const double qx = std::abs(x) - (hx - r), qy = std::abs(y) - (hy - r);
  if (qx > r || qy > r) return false;
  if (qx <= 0 || qy <= 0) return true;
  return qx * qx + qy * qy < r * r;
}

// Hermite ramp from 0 at edge0 to 1 at edge1. Callers also pass edge0 > edge1 to get a falling
// ramp: SmoothStep(0.97, 0.7, v) is 1 for v up to 0.7 and 0 from 0.97 on.
double SmoothStep(double edge0, double edge1, double v) {
  const double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A small fixed-seed generator (the same numbers on every platform).
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  double Next() {  // in [0, 1)
    // A linear congruential step modulo 2^32 through unsigned wrap-around, which is defined
    // behaviour, so the sequence depends only on the seed.
    state_ = state_ * 1664525u + 1013904223u;
    // Keeps the top 24 bits and divides by 2^24, so the result is at most 1 - 2^-24.
    return (state_ >> 8) / double(1u << 24);
  }

 private:
  uint32_t state_;
};

// A smooth periodic wobble: random harmonics of an angle, fixed by the seed.
class Wobble {
 public:
  // Harmonic k gets amplitude * k^-falloff times a random factor in [0.5, 1.5), plus a random
  // phase, so a larger falloff quiets the high harmonics. The numbers are drawn in a fixed order,
  // so one seed always gives the same wobble.
  Wobble(uint32_t seed, int harmonics, double amplitude, double falloff) {
    Random random(seed);
    for (int k = 1; k <= harmonics; ++k) {
      const double a = amplitude * std::pow(k, -falloff) * (0.5 + random.Next());
      terms_.push_back({k, a, 2 * kPi * random.Next()});
    }
  }
  // A sum of sines of whole multiples of the angle, so the values at -pi and pi agree and an
  // outline built on it closes without a seam.
  double operator()(double angle) const {
    double sum = 0;
    for (const Term& t : terms_) sum += t.amplitude * std::sin(t.k * angle + t.phase);
    return sum;
  }

 private:
  struct Term {
    int k;
    double amplitude, phase;
  };
  std::vector<Term> terms_;
};

// A jagged edge offset along one side: a random walk with fixed seed, sampled per step.
class TornEdge {
 public:
  // steps + 1 samples cover the span. The walk v stays in [0, 1], and each offset is depth times a
  // value in [0.25, 1), so the edge always bites at least a quarter of depth inwards.
  TornEdge(uint32_t seed, int steps, double depth) : offsets_(steps + 1) {
    Random random(seed);
    double v = 0.5;
    for (double& o : offsets_) {
      v = std::clamp(v + (random.Next() - 0.5) * 0.9, 0.0, 1.0);
      o = depth * (0.25 + 0.75 * v * (0.6 + 0.4 * random.Next()));
    }
  }
  double At(double t) const {  // t in [-1, 1]
    // Maps t from [-1, 1] to a sample position in [0, steps] and interpolates linearly between
    // neighbours. Clamping i to size - 2 lets t = 1 use the last pair with f = 1 instead of
    // reading past the end. With 90 steps, t = 0 gives p = 45.
    const double p = (t + 1) / 2 * (offsets_.size() - 1);
    const size_t i = std::min(static_cast<size_t>(p), offsets_.size() - 2);
    const double f = p - i;
    return offsets_[i] * (1 - f) + offsets_[i + 1] * f;
  }

 private:
  std::vector<double> offsets_;
};

// Maps pixel edges, not centres: callers add 0.5 for a pixel centre or (i + 0.5) / 8 for a
// sub-sample.
double Coordinate(double pixel) { return pixel / kSize * 2 - 1; }

// Hard shapes: each pixel corner is tested once; pixels whose corners disagree are
// supersampled 8 x 8.
std::vector<uint8_t> DrawHard(const Inside& inside) {
  // 513 x 513 corner tests cover the 512 x 512 pixels. Each corner is shared by up to four pixels,
  // so a uniform region costs about one test per pixel.
  const int n = kSize + 1;
  std::vector<uint8_t> corner(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) corner[y * n + x] = inside(Coordinate(x), Coordinate(y)) ? 1 : 0;
  }
  std::vector<uint8_t> grey(static_cast<size_t>(kSize) * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int sum = corner[y * n + x] + corner[y * n + x + 1] + corner[(y + 1) * n + x] +
                      corner[(y + 1) * n + x + 1];
      // All four corners agree, so the pixel is taken as fully in or fully out without sampling. A
      // detail thinner than a pixel that misses every corner is lost here.
      if (sum == 0 || sum == 4) {
        grey[y * kSize + x] = sum ? 255 : 0;
        continue;
      }
      int hits = 0;
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
          hits += inside(Coordinate(x + (i + 0.5) / 8), Coordinate(y + (j + 0.5) / 8)) ? 1 : 0;
        }
      }
      // Maps the 64 sub-samples to 0..255 with rounding: 32 hits give (8160 + 32) / 64 = 128.
      grey[y * kSize + x] = static_cast<uint8_t>((hits * 255 + 32) / 64);
    }
  }
  return grey;
}

// Samples once at each pixel centre; values outside [0, 1] are clamped before rounding to 0..255.
std::vector<uint8_t> DrawSoft(const Opacity& opacity) {
  std::vector<uint8_t> grey(static_cast<size_t>(kSize) * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double v = opacity(Coordinate(x + 0.5), Coordinate(y + 0.5));
      grey[y * kSize + x] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
  }
  return grey;
}

namespace paint = pictures;
// One pixel in square units, used to turn distances into one-pixel anti-aliased edges.
constexpr double kPixel = 2.0 / kSize;

// A signed distance field (negative inside, in square units) filled with a one-pixel
// anti-aliased edge, optionally times a texture of its own.
std::vector<uint8_t> DrawField(const paint::Field& field, const Opacity& texture = nullptr) {
  return DrawSoft([&](double x, double y) {
    // A distance of 0 (on the outline) gives 0.5, half a pixel inside gives 1 and half a pixel
    // outside gives 0. The edge is therefore one pixel wide whatever the shape.
    const double edge = std::clamp(0.5 - field(x, y) / kPixel, 0.0, 1.0);
    // The texture is evaluated only where some coverage remains.
    return edge > 0 && texture ? edge * texture(x, y) : edge;
  });
}

// Smooth value noise with a fixed seed, about one feature per unit.
class Noise {
 public:
  explicit Noise(uint32_t seed) : seed_(seed) {}
  // Value noise: a hashed value at each whole lattice point, blended bilinearly with eased weights
  // so the slope is zero at lattice points. floor, rather than truncation, keeps negative
  // coordinates in the correct cell.
  double At(double x, double y) const {  // in [0, 1]
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = Ease(x - fx), ty = Ease(y - fy);
    const double top = Hash(ix, iy) + (Hash(ix + 1, iy) - Hash(ix, iy)) * tx;
    const double bottom = Hash(ix, iy + 1) + (Hash(ix + 1, iy + 1) - Hash(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
  }
  // Octaves of doubling frequency and halving weight, still in [0, 1].
  double Fractal(double x, double y, int octaves) const {
    double sum = 0, weight = 0, amplitude = 1, frequency = 1;
    for (int i = 0; i < octaves; ++i) {
      // Each octave is shifted by a different offset, so the octaves do not line up their lattice
      // points at the origin.
      sum += amplitude * At(x * frequency + 17.3 * i, y * frequency - 5.1 * i);
      weight += amplitude;
      amplitude /= 2;
      frequency *= 2;
    }
    // Dividing by the summed weights keeps a weighted mean of values in [0, 1] inside [0, 1]; 3
    // octaves have weight 1 + 0.5 + 0.25 = 1.75.
    return sum / weight;
  }

 private:
  static double Ease(double t) { return t * t * (3 - 2 * t); }
  // Mixes the seed with both coordinates by multiply and xor-shift steps, so the same three inputs
  // always give the same value. Dividing by 2^32 keeps it in [0, 1).
  double Hash(int x, int y) const {
    uint32_t h =
        seed_ ^ (static_cast<uint32_t>(x) * 0x27d4eb2du) ^ (static_cast<uint32_t>(y) * 0x165667b1u);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h / 4294967296.0;
  }
  uint32_t seed_;
};

bool WriteMask(const std::string& path, const std::vector<uint8_t>& grey) {
  std::vector<uint8_t> rgb;
  rgb.reserve(grey.size() * 3);
  // Writes the grey as RGB with three equal channels; grey must hold kSize * kSize values.
  for (uint8_t v : grey) rgb.insert(rgb.end(), {v, v, v});
  std::vector<uint8_t> png;
  return EncodePng(rgb, kSize, kSize, 3, png) && WriteFileBytes(path, png);
}

// The heart: two lobes and a point, the classic implicit curve scaled into the square
// with a margin above the lobes and below the point.
bool InHeart(double x, double y) {
  // Scales the curve into the square and flips y, so the lobes, which the implicit curve puts at
  // positive y, appear at the top in this downward-y square.
  const double hx = x * 1.22, hy = -(y * 1.2 - 0.08);
  const double a = hx * hx + hy * hy - 1;
  // The heart curve (x² + y² - 1)³ - x²y³ < 0.
  return a * a * a - hx * hx * hy * hy * hy < 0;
}

// A postage stamp: a rectangle whose edges are bitten by evenly spaced half circles.
bool InStamp(double x, double y) {
  const double edge = 0.92, bite = 0.075;
  // Nothing outside the stamp's square of half size 0.92.
  if (std::abs(x) > edge || std::abs(y) > edge) return false;
  // The printed area's frame line, where the background shows through.
  const double line = std::max(std::abs(x), std::abs(y));
  // Cuts out a square ring between 0.72 and 0.76 in the max norm.
  if (line > 0.72 && line < 0.76) return false;
  const int holes = 9;
  // Nine bites per side, 2 * 0.92 / 9 ≈ 0.204 apart, each centred in its slot.
  const double step = 2 * edge / holes;
  auto bitten = [&](double along, double across) {
    // Finds the nearest slot centre. For example, along = 0 gives 0.92 / 0.204 - 0.5 = 4, and the
    // centre is -0.92 + 4.5 * 0.204 = 0, the middle bite.
    const double k = std::round((along + edge) / step - 0.5);
    const double centre = -edge + (k + 0.5) * step;
    return InCircle(along, across, centre, edge, bite) ||
           InCircle(along, across, centre, -edge, bite);
  };
  // Swapping the arguments reuses the top and bottom bites for the left and right sides.
  return !bitten(x, y) && !bitten(y, x);
}

bool InGear(double x, double y) {
  const double r = std::hypot(x, y), a = std::atan2(y, x);
  if (r < 0.22) return false;  // the axle hole
  // Turns the angle into a position within one of 12 tooth periods. Adding 12.25 keeps fmod's
  // argument positive over atan2's range and shifts the teeth by a quarter period. The first half
  // of each period is a tooth reaching 0.95, the second half a gap down to 0.78.
  const double tooth = std::fmod(a / (2 * kPi) * 12 + 12.25, 1.0);
  return r < (tooth < 0.5 ? 0.95 : 0.78);
}

bool InPuzzle(double x, double y) {
  const double body = 0.62, knob = 0.2;
  // Knobs stick out on the top and right sides, and sockets are bitten into the bottom and left.
  // Each is centred 0.6 knob radii beyond or inside its edge.
  const bool inBody = std::abs(x) < body && std::abs(y) < body;
  const bool knobs =
      InCircle(x, y, 0, -body - knob * 0.6, knob) || InCircle(x, y, body + knob * 0.6, 0, knob);
  const bool sockets =
      InCircle(x, y, 0, body - knob * 0.6, knob) || InCircle(x, y, -body + knob * 0.6, 0, knob);
  // Knobs are added after the sockets are cut, so a knob always stays whole.
  return (inBody && !sockets) || knobs;
}

bool InFilmStrip(double x, double y) {
  if (std::abs(y) > 0.72) return false;
  if (std::abs(y) < 0.5) return true;
  // Perforations repeat every 0.2 along x. Adding 1 keeps fmod's argument non-negative for x ≥ -1,
  // and phase is the offset from the nearest hole centre.
  const double step = 0.2, phase = std::fmod(x + 1 + step / 2, step) - step / 2;
  // Holes sit in the two borders between |y| = 0.5 and 0.72, centred at 0.61.
  const bool hole = std::abs(phase) < 0.055 && std::abs(std::abs(y) - 0.61) < 0.05;
  return !hole;
}

// draw renders the mask only when main calls it to write that shape's file.
struct Shape {
  const char* what;
  std::function<std::vector<uint8_t>()> draw;
};

// The families added to the basic shapes: brush strokes, torn and grunge edges,
// ornamental frames, collage windows, film and instant-photo frames, badges and
// bubbles. Shapes are distance fields in square units.
using paint::Field;

paint::Point P(double x, double y) { return {x, y}; }

// The union of distance fields is their minimum. At least one field is needed, because all[0] is
// read unconditionally.
Field UnionOf(std::initializer_list<Field> fields) {
  std::vector<Field> all(fields);
  return [all](double x, double y) {
    double d = all[0](x, y);
    for (size_t i = 1; i < all.size(); ++i) d = std::min(d, all[i](x, y));
    return d;
  };
}

// A regular polygon or star as a field (first point at the top).
Field StarField(int points, double outer, double inner, double turn = 0) {
  std::vector<paint::Point> poly;
  for (const Point& p : Star(points, outer, inner, turn)) poly.push_back({p.x, p.y});
  return paint::Polygon(poly);
}

// An ellipse as an approximate distance (exact on the axes, good enough for a one-pixel
// edge everywhere).
Field Ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) {
    // k is the normalized radius, 1 on the ellipse; dividing (k - 1) * k by the gradient's length
    // turns it into an approximate distance. At the centre the gradient vanishes, so the depth
    // along the shorter axis is returned instead.
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    const double k = std::hypot(u, v);
    const double gradient = std::hypot(u / rx, v / ry);
    return k == 0 ? -std::min(rx, ry) : (k - 1) * k / std::max(gradient, 1e-9);
  };
}

// Rectangular openings laid out as a grid of `columns` x `rows` in the box, `gap` apart.
Field Grid(double x0, double y0, double x1, double y1, int columns, int rows, double gap,
           double radius) {
  // Each cell gets an equal share of what remains after the gaps. For "two windows" the span is
  // 1.86 with one 0.12 gap, so each window is 0.87 wide.
  const double w = (x1 - x0 - gap * (columns - 1)) / columns;
  const double h = (y1 - y0 - gap * (rows - 1)) / rows;
  std::vector<Field> cells;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const double cx = x0 + i * (w + gap), cy = y0 + j * (h + gap);
      cells.push_back(paint::Box(cx, cy, cx + w, cy + h, radius));
    }
  }
  // The same minimum as UnionOf, taken over the cells.
  return [cells](double x, double y) {
    double d = cells[0](x, y);
    for (size_t i = 1; i < cells.size(); ++i) d = std::min(d, cells[i](x, y));
    return d;
  };
}

// A horizontal stroke of a broad brush from x0 to x1 around the line y = cy: a band
// whose thickness and centre wander, ragged ends, and dry bristle streaks that break up
// towards the ends.
Opacity BrushStroke(uint32_t seed, double x0, double x1, double cy, double half) {
  const Noise wander(seed), bristles(seed + 1), ends(seed + 2);
  return [=](double x, double y) {
    // Position along the stroke; beyond [0, 1] the length term removes the coverage.
    const double t = (x - x0) / (x1 - x0);  // 0 at the start, 1 at the end
    // The centre wanders by up to ±0.03 and the half thickness by ±10%, both slowly along x.
    const double centre = cy + 0.06 * (wander.At(x * 1.5, 3.7) - 0.5);
    const double thick = half * (0.9 + 0.2 * wander.At(x * 2.5, 8.1));
    // across runs from -1 to 1 inside the band and feeds the streak noise, so the streaks run
    // along the stroke.
    const double across = (y - centre) / thick;  // -1 .. 1 inside the band
    // Ragged ends: the start moves in by up to 6% of the length and the finish by up to 12%,
    // varying quickly with y.
    const double start = 0.06 * ends.At(y * 9, 1.3), finish = 1 - 0.12 * ends.At(y * 7, 6.2);
    // One-pixel anti-aliased edges across and along the band, using the same rule as DrawField.
    const double band = std::clamp((thick - std::abs(y - centre)) / kPixel + 0.5, 0.0, 1.0);
    const double length = std::clamp((t - start) * (x1 - x0) / kPixel + 0.5, 0.0, 1.0) *
                          std::clamp((finish - t) * (x1 - x0) / kPixel + 0.5, 0.0, 1.0);
    // Dry streaks: thin lines along the stroke that open up near the end.
    const double streak = bristles.Fractal(across * 14, x * 0.8, 3);
    // Dryness is low in the middle and rises to about 1 at the end. It is also slightly raised at
    // the very start, so the streaks open up mostly near the finish.
    const double dryness = SmoothStep(0.55, 1.0, t) * 0.9 + 0.1 * (1 - SmoothStep(0, 0.08, t));
    // Paint covers where the streak noise plus 0.35 exceeds the dryness, with a soft transition
    // 0.12 wide.
    const double paint = SmoothStep(dryness - 0.06, dryness + 0.06, streak + 0.35);
    return band * length * paint;
  };
}

// Rotates the sample point about the origin before evaluating f, so the whole shape turns about
// the centre of the square.
Opacity TurnOpacity(Opacity f, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return [=](double x, double y) { return f(x * c + y * s, -x * s + y * c); };
}

std::vector<Shape> FamilyShapes() {
  // Wrap a field or an opacity into a draw function, so the picture is computed only when main
  // asks for it.
  auto field = [](Field f) { return [f] { return DrawField(f); }; };
  auto soft = [](Opacity f) { return [f] { return DrawSoft(f); }; };
  // Each noise object has its own seed, and the lambdas below capture it by copy.
  const Noise grunge(211), specks(223), burn(227);
  std::vector<Shape> shapes;

  // Brush strokes.
  shapes.push_back({"brush stroke", soft(BrushStroke(301, -0.92, 0.92, 0, 0.42))});
  shapes.push_back(
      {"diagonal brush stroke", soft(TurnOpacity(BrushStroke(307, -0.95, 0.95, 0, 0.3), -0.6))});
  {
    std::vector<Opacity> strokes = {
        BrushStroke(311, -0.9, 0.8, -0.62, 0.26), BrushStroke(313, -0.84, 0.92, -0.2, 0.26),
        BrushStroke(317, -0.92, 0.86, 0.22, 0.26), BrushStroke(319, -0.78, 0.7, 0.62, 0.26)};
    // Combines the strokes like layered translucent paint: coverage is 1 minus the product of the
    // uncovered shares. Two 0.5 strokes give 0.75, and the total never exceeds 1.
    shapes.push_back({"brush patch", soft([strokes](double x, double y) {
                        double clear = 1;
                        for (const Opacity& s : strokes) clear *= 1 - s(x, y);
                        return 1 - clear;
                      })});
  }
  shapes.push_back({"brush daub", soft([bristles = Noise(331), rim = Wobble(333, 7, 0.05, 0.8)](
                                           double x, double y) {
                      const double a = std::atan2(y, x), r = std::hypot(x, y);
                      // The rim wobbles around radius 0.8, using seven harmonics of the angle.
                      const double edge = 0.8 + rim(a);
                      const double disc = std::clamp((edge - r) / kPixel + 0.5, 0.0, 1.0);
                      // Radial bristle marks break the rim up.
                      const double streak = bristles.Fractal(a * 9, r * 1.5, 3);
                      // Dryness grows towards the rim, from r/edge = 0.5 to 0.95, so the centre
                      // stays solid and the rim breaks up.
                      const double dry = SmoothStep(0.5, 0.95, r / edge);
                      return disc * SmoothStep(dry - 0.05, dry + 0.05, streak + 0.3);
                    })});
  {
    const Opacity swoosh = [bristles = Noise(341)](double x, double y) {
      // A thick arc that tapers to both ends.
      const double cx = 0, cy = 1.1, radius = 1.15;
      const double a = std::atan2(y - cy, x - cx);
      // Maps angles from -2.4 to -0.7 onto t in [0, 1]; outside that range the swoosh is empty.
      const double t = (a + 2.4) / 1.7;
      if (t < 0 || t > 1) return 0.0;
      // The half thickness is 0 at both ends and 0.3 in the middle; the power 0.6 keeps the taper
      // full for longer.
      const double half = 0.3 * std::pow(std::sin(t * kPi), 0.6);
      const double d = std::abs(std::hypot(x - cx, y - cy) - radius);
      const double band = std::clamp((half - d) / kPixel + 0.5, 0.0, 1.0);
      // The streak coordinate is the share of the half thickness, so streaks follow the arc at any
      // width. The max avoids a zero divisor at the tips.
      const double streak = bristles.Fractal((d / std::max(half, 1e-3)) * 12, t * 3, 3);
      return band * SmoothStep(0.2, 0.3, streak + 0.15 * std::sin(t * kPi));
    };
    shapes.push_back({"brush swoosh", soft(swoosh)});
  }

  // Torn and grunge edges.
  {
    const TornEdge top(401, 120, 0.22), bottom(409, 120, 0.22);
    shapes.push_back({"torn strip", field([top, bottom](double x, double y) {
                        // The top edge lies between -0.665 and -0.5, and the bottom edge mirrors
                        // it. The max of three plane distances is an approximate field that is
                        // exact where only one side is nearest.
                        const double upper = -0.62 + top.At(x) - 0.1;
                        const double lower = 0.62 - bottom.At(x) + 0.1;
                        return std::max({upper - y, y - lower, std::abs(x) - 0.93});
                      })});
  }
  {
    const TornEdge tear(419, 140, 0.12);
    shapes.push_back({"torn corner", field([tear](double x, double y) {
                        // A page whose bottom right corner was torn off along a ragged line.
                        const double along = std::clamp((x - y) / 2.2, -1.0, 1.0);
                        // Signed distance across the line x + y = 0.85, shifted inwards by the
                        // tear offset; dividing by √2 turns x + y into a true distance.
                        const double cut = (x + y - 0.85 + tear.At(along)) / std::sqrt(2.0);
                        return std::max({std::abs(x) - 0.93, std::abs(y) - 0.93, cut});
                      })});
  }
  {
    const TornEdge rim(431, 160, 0.26);
    shapes.push_back({"torn circle", field([rim](double x, double y) {
                        // The tear is indexed by angle, so it runs once around the circle. The
                        // radius is 0.94 minus an offset between 0.065 and 0.26.
                        const double t = std::atan2(y, x) / kPi;  // -1 .. 1
                        return std::hypot(x, y) - (0.94 - rim.At(t));
                      })});
  }
  shapes.push_back({"grunge rectangle", soft([grunge](double x, double y) {
                      // A box with half sizes 0.9 and 0.72 (0.9 / 1.25) in the max norm, positive
                      // inside.
                      const double inside = 0.9 - std::max(std::abs(x) * 1.0, std::abs(y) * 1.25);
                      const double n = grunge.Fractal(x * 6 + 3, y * 6 - 2, 5);
                      // Noise pushes the edge in or out by up to about 0.35 before a narrow 0.03
                      // ramp, so the edge is rough but sharp.
                      return SmoothStep(0.0, 0.03, inside - 0.35 * (n - 0.2));
                    })});
  shapes.push_back({"grunge oval", soft([grunge](double x, double y) {
                      const double inside = 0.92 - std::hypot(x, y * 1.3);
                      const double n = grunge.Fractal(x * 7 - 11, y * 7 + 4, 5);
                      return SmoothStep(0.0, 0.03, inside - 0.4 * (n - 0.15));
                    })});
  shapes.push_back({"burnt edges", soft([burn](double x, double y) {
                      const double inside = 0.92 - std::max(std::abs(x) * 1.3, std::abs(y));
                      const double n = burn.Fractal(x * 4, y * 4, 4);
                      // The wide ramp from 0.05 to 0.3 gives a scorched, soft falloff.
                      return SmoothStep(0.05, 0.3, inside - 0.25 * n);
                    })});
  shapes.push_back({"spatter", soft([specks](double x, double y) {
                      const double r = std::hypot(x, y);
                      // Nothing beyond radius 0.93, which keeps the margin.
                      if (r > 0.93) return 0.0;
                      const double core = 0.45 + 0.12 * specks.At(std::atan2(y, x) * 2, 0.5);
                      // chance falls from 1 inside the core to 0 at 0.93. Fine noise, about 30
                      // features per unit, is thresholded against it, so the specks thin out
                      // towards the rim.
                      const double chance = 1 - SmoothStep(core, 0.93, r);
                      return SmoothStep(0.45, 0.55, specks.At(x * 30, y * 30) * 0.5 + chance * 0.6);
                    })});

  // Ornamental frames.
  shapes.push_back({"scalloped oval frame", field([](double x, double y) {
                      const double a = std::atan2(y, x);
                      const Field outer = Ellipse(0, 0, 0.88, 0.66);
                      // |cos(11a)| gives 22 scallops around the rim.
                      const double scallops = 0.03 * std::abs(std::cos(11 * a));
                      const double rim = outer(x, y) - 0.05 - scallops;
                      const double gap = std::abs(Ellipse(0, 0, 0.74, 0.53)(x, y)) - 0.025;
                      // Cutting a thin ring around the inner ellipse separates the window from the
                      // scalloped rim.
                      return std::max(rim, -gap);
                    })});
  // Circles centred on the corners bite quarter circles of radius 0.3 out of the box.
  shapes.push_back(
      {"notched corners",
       field(paint::Subtract(
           paint::Box(-0.93, -0.72, 0.93, 0.72),
           UnionOf({paint::Circle(-0.93, -0.72, 0.3), paint::Circle(0.93, -0.72, 0.3),
                    paint::Circle(-0.93, 0.72, 0.3), paint::Circle(0.93, 0.72, 0.3)})))});
  // The box forms the lower part. Two radius-1 circles centred on the opposite walls overlap into
  // a pointed top whose apex is at x = 0, y = 0.1 - √0.75 ≈ -0.77.
  shapes.push_back(
      {"pointed arch",
       field(paint::Union(paint::Box(-0.5, 0.1, 0.5, 0.94),
                          paint::Intersect(paint::Circle(-0.5, 0.1, 1.0),
                                           paint::Intersect(paint::Circle(0.5, 0.1, 1.0),
                                                            paint::Box(-0.5, -1, 0.5, 0.1)))))});
  // Round bumps are added at the four side midpoints, and larger circles cut concave corners.
  shapes.push_back(
      {"cartouche",
       field(paint::Subtract(
           UnionOf({paint::Box(-0.8, -0.62, 0.8, 0.62), paint::Circle(-0.8, 0, 0.14),
                    paint::Circle(0.8, 0, 0.14), paint::Circle(0, -0.62, 0.14),
                    paint::Circle(0, 0.62, 0.14)}),
           UnionOf({paint::Circle(-0.8, -0.62, 0.2), paint::Circle(0.8, -0.62, 0.2),
                    paint::Circle(-0.8, 0.62, 0.2), paint::Circle(0.8, 0.62, 0.2)})))});
  // Subtracting an outline cuts only a thin line, leaving a solid inner panel inside an outer
  // frame.
  shapes.push_back(
      {"double frame",
       field(paint::Subtract(paint::Box(-0.93, -0.93, 0.93, 0.93, 0.08),
                             paint::Outline(paint::Box(-0.74, -0.74, 0.74, 0.74, 0.04), 0.035)))});
  shapes.push_back(
      {"corner rosettes",
       field(UnionOf({paint::Box(-0.72, -0.72, 0.72, 0.72), paint::Circle(-0.72, -0.72, 0.21),
                      paint::Circle(0.72, -0.72, 0.21), paint::Circle(-0.72, 0.72, 0.21),
                      paint::Circle(0.72, 0.72, 0.21)}))});

  // Collage windows.
  shapes.push_back({"two windows", field(Grid(-0.93, -0.62, 0.93, 0.62, 2, 1, 0.12, 0.03))});
  shapes.push_back(
      {"two stacked windows", field(Grid(-0.62, -0.93, 0.62, 0.93, 1, 2, 0.12, 0.03))});
  shapes.push_back({"three columns", field(Grid(-0.93, -0.8, 0.93, 0.8, 3, 1, 0.1, 0.03))});
  shapes.push_back({"four windows", field(Grid(-0.93, -0.93, 0.93, 0.93, 2, 2, 0.12, 0.04))});
  shapes.push_back({"nine windows", field(Grid(-0.93, -0.93, 0.93, 0.93, 3, 3, 0.13, 0.03))});
  shapes.push_back({"one large three small",
                    field(paint::Union(paint::Box(-0.93, -0.93, 0.93, 0.25, 0.03),
                                       Grid(-0.93, 0.38, 0.93, 0.93, 3, 1, 0.13, 0.03)))});
  shapes.push_back(
      {"four circles",
       field(UnionOf({paint::Circle(-0.47, -0.47, 0.44), paint::Circle(0.47, -0.47, 0.44),
                      paint::Circle(-0.47, 0.47, 0.44), paint::Circle(0.47, 0.47, 0.44)}))});
  shapes.push_back(
      {"slanted strips",
       field(UnionOf({paint::Polygon({{-0.93, -0.8}, {-0.45, -0.8}, {-0.62, 0.8}, {-0.93, 0.8}}),
                      paint::Polygon({{-0.33, -0.8}, {0.25, -0.8}, {0.08, 0.8}, {-0.5, 0.8}}),
                      paint::Polygon({{0.37, -0.8}, {0.93, -0.8}, {0.93, 0.8}, {0.2, 0.8}})}))});
  shapes.push_back({"mosaic", field(UnionOf({paint::Box(-0.93, -0.93, -0.05, 0.1, 0.02),
                                             paint::Box(0.05, -0.93, 0.93, -0.35, 0.02),
                                             paint::Box(0.05, -0.25, 0.93, 0.93, 0.02),
                                             paint::Box(-0.93, 0.2, -0.5, 0.93, 0.02),
                                             paint::Box(-0.4, 0.2, -0.05, 0.93, 0.02)}))});
  {
    // Three prints dropped on each other, each with a thin gap round it.
    const Field a = paint::Turn(paint::Box(-0.9, -0.6, 0.1, 0.2), P(-0.4, -0.2), -0.18);
    // Each print is a box turned about its own centre by the given angle.
    const Field b = paint::Turn(paint::Box(-0.35, -0.85, 0.65, -0.05), P(0.15, -0.45), 0.2);
    const Field c = paint::Turn(paint::Box(-0.45, 0.0, 0.6, 0.8), P(0.07, 0.4), 0.08);
    // For each later print, the max with its negated, gap-widened distance cuts it out of what
    // lies below, and the min then adds the print itself. The order a, b, c decides which print
    // lies on top.
    const Field stack = [=](double x, double y) {
      // Later prints lie on top: their gap cuts the ones below.
      const double gap = 0.04;
      double d = a(x, y);
      d = std::max(d, -(b(x, y) - gap));
      d = std::min(d, b(x, y));
      d = std::max(d, -(c(x, y) - gap));
      return std::min(d, c(x, y));
    };
    shapes.push_back({"scattered prints", field(stack)});
  }

  // Film and instant-photo frames.
  auto sprockets = [](bool alongX, double from, double to, double across, double step) {
    // Rounded holes repeat every step along one axis, at ±across on the other. Outside [from, to]
    // it returns 1.0, far enough out to count as empty.
    return [=](double x, double y) {
      const double u = alongX ? x : y, v = alongX ? y : x;
      if (u < from || u > to) return 1.0;
      // Adding 100 steps keeps fmod's argument positive; phase is the offset from the nearest hole
      // centre.
      const double phase = std::fmod(u - from + step * 100, step) - step / 2;
      // The holes are 0.07 by 0.09 with 0.012 corners, and they are added to the picture as open
      // areas.
      return paint::Box(-0.035, -0.045, 0.035, 0.045, 0.012)(phase, std::abs(v) - across);
    };
  };
  {
    const Field holes = sprockets(true, -0.93, 0.93, 0.6, 0.155);
    shapes.push_back(
        {"film frame", field(paint::Union(paint::Box(-0.8, -0.47, 0.8, 0.47, 0.06), holes))});
  }
  {
    const Field holes = sprockets(false, -0.93, 0.93, 0.5, 0.155);
    shapes.push_back({"film strip three frames",
                      field(paint::Union(Grid(-0.4, -0.93, 0.4, 0.93, 1, 3, 0.1, 0.04), holes))});
  }
  // The mount is 30% grey and the window full white; the max of the two coverages joins them.
  shapes.push_back({"slide mount", soft([](double x, double y) {
                      const double mount = paint::Box(-0.93, -0.93, 0.93, 0.93, 0.1)(x, y);
                      const double window = paint::Box(-0.66, -0.46, 0.66, 0.46, 0.1)(x, y);
                      const auto cover = [](double d) {
                        return std::clamp(0.5 - d / kPixel, 0.0, 1.0);
                      };
                      return std::max(0.3 * cover(mount), cover(window));
                    })});
  // The point is rotated by the angle before the boxes are tested. The print is 25% grey, and the
  // window sits high in it, leaving the wider bottom border.
  auto instant = [](double angle) {
    return [angle](double x, double y) {
      const double c = std::cos(angle), s = std::sin(angle);
      const double u = x * c + y * s, v = -x * s + y * c;
      const double print = paint::Box(-0.72, -0.86, 0.72, 0.86, 0.02)(u, v);
      const double window = paint::Box(-0.62, -0.76, 0.62, 0.48)(u, v);
      const auto cover = [](double d) { return std::clamp(0.5 - d / kPixel, 0.0, 1.0); };
      return std::max(0.25 * cover(print), cover(window));
    };
  };
  shapes.push_back({"instant photo", soft(instant(0))});
  shapes.push_back({"tilted instant photo", soft(instant(0.2))});
  {
    const Field holes = sprockets(true, -0.93, 0.93, 0.36, 0.12);
    shapes.push_back(
        {"contact strip",
         field(paint::Union(Grid(-0.93, -0.27, 0.93, 0.27, 4, 1, 0.06, 0.02), holes))});
  }

  // Badges.
  shapes.push_back({"seal", field([](double x, double y) {
                      const double a = std::atan2(y, x), r = std::hypot(x, y);
                      // |sin(18a)| gives 36 teeth, between radius 0.86 and 0.93.
                      const double teeth = 0.86 + 0.07 * std::abs(std::sin(18 * a));
                      // Cuts a ring of half width 0.03 at radius 0.66.
                      return std::max(r - teeth, -(std::abs(r - 0.66) - 0.03));
                    })});
  shapes.push_back(
      {"rosette",
       field(UnionOf({paint::Circle(0, -0.3, 0.62),
                      paint::Polygon(
                          {{-0.42, 0.05}, {-0.08, 0.1}, {-0.25, 0.93}, {-0.4, 0.75}, {-0.6, 0.85}}),
                      paint::Polygon(
                          {{0.42, 0.05}, {0.08, 0.1}, {0.25, 0.93}, {0.4, 0.75}, {0.6, 0.85}})}))});
  shapes.push_back(
      {"banner",
       field(UnionOf(
           {paint::Polygon({{-0.7, -0.32}, {0.7, -0.32}, {0.7, 0.18}, {-0.7, 0.18}}),
            paint::Polygon(
                {{-0.93, -0.12}, {-0.62, -0.12}, {-0.62, 0.38}, {-0.93, 0.38}, {-0.8, 0.13}}),
            paint::Polygon(
                {{0.93, -0.12}, {0.62, -0.12}, {0.62, 0.38}, {0.93, 0.38}, {0.8, 0.13}})}))});
  shapes.push_back(
      {"hexagon badge", field(paint::Subtract(StarField(6, 0.95, 0.95),
                                              paint::Outline(StarField(6, 0.74, 0.74), 0.03)))});
  shapes.push_back({"sheriff star", field([](double x, double y) {
                      double d = StarField(6, 0.78, 0.5)(x, y);
                      for (int i = 0; i < 6; ++i) {
                        // These angles match the star's outer points, which Star places every 60
                        // degrees from the top, so each ball sits on a point.
                        const double a = -kPi / 2 + i * kPi / 3;
                        d = std::min(
                            d, paint::Circle(0.8 * std::cos(a), 0.8 * std::sin(a), 0.12)(x, y));
                      }
                      return d;
                    })});
  // A string hole of radius 0.1 near the pointed end.
  shapes.push_back(
      {"tag",
       field(paint::Subtract(
           paint::Polygon({{-0.93, 0}, {-0.55, -0.55}, {0.93, -0.55}, {0.93, 0.55}, {-0.55, 0.55}}),
           paint::Circle(-0.58, 0, 0.1)))});

  // Speech and thought bubbles.
  shapes.push_back(
      {"round speech bubble",
       field(paint::Union(Ellipse(0.05, -0.2, 0.88, 0.62),
                          paint::Polygon({{-0.45, 0.1}, {-0.05, 0.3}, {-0.75, 0.93}})))});
  shapes.push_back({"thought bubble",
                    field(UnionOf({paint::Circle(-0.42, -0.3, 0.36), paint::Circle(0.0, -0.5, 0.4),
                                   paint::Circle(0.45, -0.3, 0.38), paint::Circle(0.3, 0.05, 0.34),
                                   paint::Circle(-0.2, 0.06, 0.36), paint::Circle(-0.62, 0.5, 0.13),
                                   paint::Circle(-0.84, 0.82, 0.08)}))});
  {
    std::vector<paint::Point> burst;
    Random random(503);
    // The 28 corners alternate between an outer radius of 0.82–0.93 and an inner one of 0.55–0.63,
    // drawn from a fixed seed; the shape is then squashed vertically by 0.85.
    for (int i = 0; i < 28; ++i) {
      const double a = -kPi / 2 + i * kPi / 14;
      const double r = i % 2 == 0 ? 0.82 + 0.11 * random.Next() : 0.55 + 0.08 * random.Next();
      burst.push_back({r * std::cos(a), r * 0.85 * std::sin(a)});
    }
    shapes.push_back({"shout bubble", field(paint::Polygon(burst))});
  }
  shapes.push_back({"tall speech bubble",
                    field(paint::Union(paint::Box(-0.55, -0.93, 0.7, 0.55, 0.22),
                                       paint::Polygon({{0.25, 0.4}, {0.62, 0.4}, {0.93, 0.93}})))});
  shapes.push_back({"whisper bubble", field([](double x, double y) {
                      const Field inner = Ellipse(0, -0.1, 0.72, 0.5);
                      const Field ring = paint::Outline(Ellipse(0, -0.1, 0.86, 0.64), 0.035);
                      const double a = std::atan2(y + 0.1, x);
                      // sin(14a) is positive on half of each of its 14 periods, so the ring shows
                      // 14 dashes; between the dashes, 1.0 stands for outside.
                      const double dash = std::sin(a * 14) > 0 ? ring(x, y) : 1.0;
                      return std::min({inner(x, y), dash, paint::Circle(-0.5, 0.72, 0.08)(x, y),
                                       paint::Circle(-0.7, 0.87, 0.05)(x, y)});
                    })});
  shapes.push_back(
      {"dialogue", field(UnionOf({Ellipse(-0.4, -0.45, 0.53, 0.4),
                                  paint::Polygon({{-0.6, -0.2}, {-0.3, -0.15}, {-0.8, 0.05}}),
                                  Ellipse(0.4, 0.35, 0.53, 0.4),
                                  paint::Polygon({{0.6, 0.6}, {0.3, 0.6}, {0.8, 0.92}})}))});
  return shapes;
}

// Capital letters and digits drawn as strokes of a round pen on a 1.6 high body.
std::vector<Shape> LetterShapes() {
  // The glyph body spans 1.6 from T to B and 1.1 from L to R. S draws a straight pen stroke and A
  // an arc of the same pen.
  constexpr double kPen = 0.1, T = -0.8, B = 0.8, L = -0.55, R = 0.55;
  auto S = [](double x0, double y0, double x1, double y1) {
    return paint::Segment(P(x0, y0), P(x1, y1), kPen);
  };
  auto A = [](double cx, double cy, double r, double from, double to) {
    return paint::Arc(cx, cy, r, from, to, kPen);
  };
  auto ring = [](Field f) { return paint::Outline(f, kPen); };
  const double h = kPi / 2;
  // The bowl shared by B, P and R: a top bar, a half circle of radius 0.4, and a bar back to the
  // stem at y = 0.
  const Field upperBowl = UnionOf({S(L, T, 0.1, T), A(0.1, -0.4, 0.4, -h, h), S(0.1, 0, L, 0)});
  const Field zero =
      paint::Union(ring(paint::Box(-0.45, -0.8, 0.45, 0.8, 0.45)), S(-0.3, 0.45, 0.3, -0.45));
  const Field six = paint::Union(ring(paint::Circle(0, 0.38, 0.42)), A(0.68, 0.38, 1.1, kPi, 4.3));
  struct Glyph {
    const char* what;
    Field field;
  };
  // In digit 2, the diagonal starts at (0.318, -0.032), which is 0.45 from the arc's centre (0,
  // -0.35) at 45 degrees, so it joins the arc. Digit 9 is digit 6 turned by pi about the centre.
  const std::vector<Glyph> glyphs = {
      {"letter A", UnionOf({S(L, B, 0, T), S(0, T, R, B), S(-0.3, 0.25, 0.3, 0.25)})},
      {"letter B", UnionOf({S(L, T, L, B), upperBowl, S(L, 0, 0.15, 0), A(0.15, 0.4, 0.4, -h, h),
                            S(0.15, B, L, B)})},
      {"letter C", A(0.1, 0, 0.78, kPi / 4, 7 * kPi / 4)},
      {"letter D",
       UnionOf({S(L, T, L, B), S(L, T, -0.1, T), S(L, B, -0.1, B), A(-0.1, 0, 0.8, -h, h)})},
      {"letter E", UnionOf({S(L, T, L, B), S(L, T, R, T), S(L, 0, 0.35, 0), S(L, B, R, B)})},
      {"letter F", UnionOf({S(L, T, L, B), S(L, T, R, T), S(L, 0, 0.35, 0)})},
      {"letter G", paint::Union(A(0.05, 0, 0.78, 0, 7 * kPi / 4), S(0.2, 0, 0.83, 0))},
      {"letter H", UnionOf({S(L, T, L, B), S(R, T, R, B), S(L, 0, R, 0)})},
      {"letter I", UnionOf({S(0, T, 0, B), S(-0.35, T, 0.35, T), S(-0.35, B, 0.35, B)})},
      {"letter J",
       UnionOf({S(0.35, T, 0.35, 0.35), A(-0.1, 0.35, 0.45, 0, kPi), S(-0.1, T, 0.6, T)})},
      {"letter K", UnionOf({S(L, T, L, B), S(L, 0.15, R, T), S(-0.2, -0.15, R, B)})},
      {"letter L", paint::Union(S(L, T, L, B), S(L, B, R, B))},
      {"letter M", UnionOf({S(-0.65, B, -0.65, T), S(-0.65, T, 0, 0.3), S(0, 0.3, 0.65, T),
                            S(0.65, T, 0.65, B)})},
      {"letter N", UnionOf({S(L, B, L, T), S(L, T, R, B), S(R, B, R, T)})},
      {"letter O", ring(paint::Circle(0, 0, 0.78))},
      {"letter P", paint::Union(S(L, T, L, B), upperBowl)},
      {"letter Q", paint::Union(ring(paint::Circle(0, 0, 0.72)), S(0.25, 0.4, 0.72, 0.8))},
      {"letter R", UnionOf({S(L, T, L, B), upperBowl, S(-0.05, 0, R, B)})},
      {"letter S", paint::Union(A(0, -0.4, 0.4, h, 7 * kPi / 4), A(0, 0.4, 0.4, -h, 3 * kPi / 4))},
      {"letter T", paint::Union(S(-0.6, T, 0.6, T), S(0, T, 0, B))},
      {"letter U", UnionOf({S(L, T, L, 0.25), S(R, T, R, 0.25), A(0, 0.25, R, 0, kPi)})},
      {"letter V", paint::Union(S(L, T, 0, B), S(0, B, R, T))},
      {"letter W", UnionOf({S(-0.75, T, -0.38, B), S(-0.38, B, 0, -0.2), S(0, -0.2, 0.38, B),
                            S(0.38, B, 0.75, T)})},
      {"letter X", paint::Union(S(L, T, R, B), S(R, T, L, B))},
      {"letter Y", UnionOf({S(L, T, 0, 0), S(R, T, 0, 0), S(0, 0, 0, B)})},
      {"letter Z", UnionOf({S(L, T, R, T), S(R, T, L, B), S(L, B, R, B)})},
      {"digit 0", zero},
      {"digit 1", UnionOf({S(0, T, 0, B), S(0, T, -0.32, -0.5), S(-0.35, B, 0.35, B)})},
      {"digit 2", UnionOf({A(0, -0.35, 0.45, kPi, 2 * kPi + kPi / 4), S(0.318, -0.032, -0.5, B),
                           S(-0.5, B, 0.5, B)})},
      {"digit 3", paint::Union(A(0, -0.4, 0.4, -3 * kPi / 4, h), A(0, 0.4, 0.4, -h, 3 * kPi / 4))},
      {"digit 4", UnionOf({S(0.25, T, 0.25, B), S(0.25, T, L, 0.3), S(L, 0.3, R, 0.3)})},
      {"digit 5", UnionOf({S(R, T, -0.42, T), S(-0.42, T, -0.42, -0.08),
                           S(-0.42, -0.08, -0.1, -0.18), A(-0.05, 0.33, 0.5, -1.7, 2.5)})},
      {"digit 6", six},
      {"digit 7", paint::Union(S(L, T, R, T), S(R, T, -0.1, B))},
      {"digit 8",
       paint::Union(ring(paint::Circle(0, -0.42, 0.36)), ring(paint::Circle(0, 0.38, 0.42)))},
      {"digit 9", paint::Turn(six, P(0, 0), kPi)},
  };
  std::vector<Shape> shapes;
  for (const Glyph& g : glyphs) {
    // Copies the field, so each draw function owns its own after glyphs goes out of scope.
    const Field f = g.field;
    shapes.push_back({g.what, [f] { return DrawField(f); }});
  }
  return shapes;
}

std::vector<Shape> AllShapes() {
  // Helpers that delay drawing until main asks; polygon tests the fixed point list it captured.
  auto hard = [](Inside f) { return [f] { return DrawHard(f); }; };
  auto soft = [](Opacity f) { return [f] { return DrawSoft(f); }; };
  auto polygon = [hard](std::vector<Point> p) {
    return hard([p](double x, double y) { return InPolygon(p, x, y); });
  };
  // The wobbles and tears are built once here and copied into the lambdas that use them.
  const Wobble cloudWobble(11, 3, 0.02, 1.0);
  const Wobble splash(29, 9, 0.09, 0.7);
  // The splash is scaled so that its longest arm stops short of the square's edge.
  double splashReach = 0;
  // Samples the wobble at 3600 angles, one every tenth of a degree, to find the longest arm; the
  // scale then brings that arm to radius 0.93.
  for (int i = 0; i < 3600; ++i) splashReach = std::max(splashReach, 0.72 + splash(i * kPi / 1800));
  const double splashScale = 0.93 / splashReach;
  const Wobble rough(47, 40, 0.012, 0.35);
  // Each side tears inwards by 0.045 to 0.18 from the square's edge.
  const TornEdge tornTop(101, 90, 0.18), tornBottom(103, 90, 0.18), tornLeft(107, 90, 0.18),
      tornRight(109, 90, 0.18);
  // This order is the file order: the first entry becomes shape000. Reordering moves shapes to
  // other files, and adding or removing one must keep the total at kShapeCount.
  std::vector<Shape> shapes = {
      {"ellipse", hard([](double x, double y) { return x * x + y * y < 0.98 * 0.98; })},
      {"rounded rectangle",
       hard([](double x, double y) { return InRoundedBox(x, y, 0.96, 0.72, 0.22); })},
      {"pill", hard([](double x, double y) { return InRoundedBox(x, y, 0.96, 0.5, 0.5); })},
      {"diamond", hard([](double x, double y) { return std::abs(x) + std::abs(y) < 0.98; })},
      {"triangle", polygon({{0, -0.95}, {0.97, 0.9}, {-0.97, 0.9}})},
      {"triangle down", polygon({{-0.97, -0.9}, {0.97, -0.9}, {0, 0.95}})},
      {"pentagon", polygon(Star(5, 0.98, 0.98))},
      {"hexagon", polygon(Star(6, 0.98, 0.98, kPi / 6))},
      {"tall octagon", polygon({{-0.38, -0.96},
                                {0.38, -0.96},
                                {0.7, -0.64},
                                {0.7, 0.64},
                                {0.38, 0.96},
                                {-0.38, 0.96},
                                {-0.7, 0.64},
                                {-0.7, -0.64}})},
      {"star", polygon(Star(5, 0.96, 0.41))},
      {"six-pointed star", polygon(Star(6, 0.96, 0.56))},
      {"eight-pointed star", polygon(Star(8, 0.96, 0.53))},
      {"heart", hard(InHeart)},
      {"cloud", hard([cloudWobble](double x, double y) {
         // Dividing the coordinates shrinks the cloud by 0.94. The same wobble at each angle is
         // added to all seven radii.
         x /= 0.94;
         y /= 0.94;
         const double cx[] = {-0.55, -0.15, 0.3, 0.62, -0.62, 0.0, 0.55};
         const double cy[] = {-0.05, -0.4, -0.35, 0.02, 0.35, 0.3, 0.38};
         const double r[] = {0.38, 0.47, 0.42, 0.36, 0.3, 0.42, 0.32};
         const double w = cloudWobble(std::atan2(y, x));
         for (int i = 0; i < 7; ++i) {
           if (InCircle(x, y, cx[i], cy[i], r[i] + w)) return true;
         }
         return false;
       })},
      {"vignette",
       soft([](double x, double y) { return 1 - SmoothStep(0.5, 0.97, std::hypot(x, y)); })},
      {"soft rectangle", soft([](double x, double y) {
         return SmoothStep(0.97, 0.7, std::abs(x)) * SmoothStep(0.97, 0.7, std::abs(y));
       })},
      {"torn paper", hard([=](double x, double y) {
         return y > -1 + tornTop.At(x) && y < 1 - tornBottom.At(x) && x > -1 + tornLeft.At(y) &&
                x < 1 - tornRight.At(y);
       })},
      {"stamp", hard(InStamp)},
      {"scalloped circle", hard([](double x, double y) {
         // 16 scallops, with the radius between 0.84 and 0.96.
         return std::hypot(x, y) < 0.9 + 0.06 * std::cos(16 * std::atan2(y, x));
       })},
      {"flower", hard([](double x, double y) {
         const double a = std::atan2(y, x);
         // |cos(2.5a)| repeats every 72 degrees, giving five petals that reach from radius 0.55 to
         // 0.98.
         return std::hypot(x, y) < 0.55 + 0.43 * std::pow(std::abs(std::cos(2.5 * a)), 0.8);
       })},
      {"cross", hard([](double x, double y) {
         return (std::abs(x) < 0.34 && std::abs(y) < 0.97) ||
                (std::abs(y) < 0.34 && std::abs(x) < 0.97);
       })},
      {"arrow", polygon({{-0.97, -0.35},
                         {0.2, -0.35},
                         {0.2, -0.8},
                         {0.97, 0},
                         {0.2, 0.8},
                         {0.2, 0.35},
                         {-0.97, 0.35}})},
      {"chevron",
       polygon({{-0.97, -0.9}, {0.35, -0.9}, {0.97, 0}, {0.35, 0.9}, {-0.97, 0.9}, {-0.4, 0}})},
      {"parallelogram", polygon({{-0.55, -0.9}, {0.98, -0.9}, {0.55, 0.9}, {-0.98, 0.9}})},
      {"trapezoid", polygon({{-0.6, -0.9}, {0.6, -0.9}, {0.98, 0.9}, {-0.98, 0.9}})},
      {"ticket", hard([](double x, double y) {
         if (std::abs(x) > 0.97 || std::abs(y) > 0.6) return false;
         // abs folds all four corner bites onto one circle at (0.97, 0.6). The second test bites a
         // notch into the middle of each short side.
         return !InCircle(std::abs(x), std::abs(y), 0.97, 0.6, 0.24) &&
                !InCircle(std::abs(x), y, 0.97, 0, 0.14);
       })},
      {"speech bubble", hard([](double x, double y) {
         return InRoundedBox(x, y + 0.18, 0.96, 0.72, 0.3) ||
                InPolygon({{-0.5, 0.4}, {-0.05, 0.4}, {-0.65, 0.97}}, x, y);
       })},
      {"shield", hard([](double x, double y) {
         if (std::abs(x) > 0.88 || y < -0.92) return false;
         if (y < 0.0) return true;
         // Below y = 0 the half width follows cos^0.75, from 0.88 at y = 0 down to 0 at y = 0.97.
         const double t = std::min(y / 0.97, 1.0);  // narrows to a point at the bottom
         return std::abs(x) < 0.88 * std::pow(std::cos(t * kPi / 2), 0.75);
       })},
      {"crescent", hard([](double x, double y) {
         // A disc minus a disc shifted up and to the right leaves the crescent on the lower left.
         return InCircle(x, y, 0, 0, 0.97) && !InCircle(x, y, 0.42, -0.18, 0.78);
       })},
      {"drop", hard([](double x, double y) {
         // A circle and the cone from the tip that touches it.
         const double cy = 0.33, r = 0.62, tipY = -0.97;
         if (InCircle(x, y, 0, cy, r)) return true;
         // The tip is d = 1.3 from the circle's centre, so the cone's half angle is asin(0.62 /
         // 1.3) ≈ 0.50 radians. Its sides touch the circle at height 0.33 - 0.62² / 1.3 ≈ 0.034,
         // where the cone stops and the circle takes over.
         const double half = std::asin(r / (cy - tipY));
         const double touch = cy - r * r / (cy - tipY);  // where the cone meets the circle
         return y > tipY && y < touch && std::atan2(std::abs(x), y - tipY) < half;
       })},
      {"oval", hard([](double x, double y) { return x * x / 0.9 + y * y / 0.42 < 1; })},
      {"soft ellipse",
       soft([](double x, double y) { return SmoothStep(0.97, 0.78, std::hypot(x * 1.35, y)); })},
      {"wavy rectangle", hard([](double x, double y) {
         // The half sizes swing between 0.76 and 0.94, with two waves along each side.
         const double wx = 0.85 + 0.09 * std::sin(y * 4 * kPi);
         const double wy = 0.85 + 0.09 * std::sin(x * 4 * kPi);
         return std::abs(x) < wx && std::abs(y) < wy;
       })},
      {"rough edges", hard([rough](double x, double y) {
         const double a = std::atan2(y, x);
         const double m = std::max(std::abs(x), std::abs(y));
         // Forty harmonics, magnified four times, roughen a square outline at 0.84, which is then
         // clipped by a rounded box.
         return InRoundedBox(x, y, 0.9, 0.9, 0.25) && m < 0.84 + 4 * rough(a);
       })},
      {"arch window", hard([](double x, double y) {
         // A half circle of radius 0.8 on top of a body 1.6 wide that runs from y = -0.15 down to
         // 0.97.
         return (std::abs(x) < 0.8 && y > -0.15 && y < 0.97) || InCircle(x, y, 0, -0.15, 0.8);
       })},
      {"house", polygon({{0, -0.97},
                         {0.95, -0.15},
                         {0.8, -0.15},
                         {0.8, 0.97},
                         {-0.8, 0.97},
                         {-0.8, -0.15},
                         {-0.95, -0.15}})},
      {"lens", hard([](double x, double y) {
         // The overlap of two discs whose centres are 0.9 apart forms a pointed lens.
         return InCircle(x, y, -0.45, 0, 0.98) && InCircle(x, y, 0.45, 0, 0.98);
       })},
      {"sunburst", polygon(Star(16, 0.97, 0.7))},
      {"gear", hard(InGear)},
      {"puzzle piece", hard(InPuzzle)},
      {"film strip", hard(InFilmStrip)},
      {"clover", hard([](double x, double y) {
         return InCircle(x, y, 0, -0.48, 0.5) || InCircle(x, y, 0, 0.48, 0.5) ||
                InCircle(x, y, -0.48, 0, 0.5) || InCircle(x, y, 0.48, 0, 0.5);
       })},
      {"splash", hard([splash, splashScale](double x, double y) {
         return std::hypot(x, y) < (0.72 + splash(std::atan2(y, x))) * splashScale;
       })},
      {"porthole", hard([](double x, double y) {
         const double r = std::hypot(x, y);
         // A solid centre of radius 0.6 and a ring from 0.7 to 0.95, with a gap between them.
         return r < 0.6 || (r > 0.7 && r < 0.95);
       })},
      {"four-pointed star", polygon(Star(4, 0.96, 0.29))},
      {"horizontal band",
       soft([](double, double y) { return SmoothStep(0.85, 0.45, std::abs(y)); })},
      {"soft rounded rectangle", soft([](double x, double y) {
         const double d =
             std::hypot(std::max(std::abs(x) - 0.45, 0.0), std::max(std::abs(y) - 0.15, 0.0));
         // d is the distance from a 0.9 by 0.3 rectangle; coverage is full up to d = 0.22 and gone
         // from 0.52.
         return SmoothStep(0.52, 0.22, d);
       })},
  };
  // The family shapes and then the letters follow the basic shapes, so their files come after
  // them.
  for (std::vector<Shape> more : {FamilyShapes(), LetterShapes()}) {
    shapes.insert(shapes.end(), more.begin(), more.end());
  }
  return shapes;
}

}  // namespace
}  // namespace velmora::tools

int main(int argc, char** argv) {
  using namespace velmora::tools;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_masks OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  // The rectangle mask is plain white everywhere. If writing it fails, no shape is written, but
  // the count is still checked first.
  bool ok = WriteMask(folder + "/rectangle.png", std::vector<uint8_t>(kSize * kSize, 255));
  const std::vector<Shape> shapes = AllShapes();
  // On a count mismatch, no shape file is written, because names are tied to positions.
  if (shapes.size() != kShapeCount) {
    std::fprintf(stderr, "make_masks: %zu shapes, the mask list holds %zu\n", shapes.size(),
                 kShapeCount);
    return 1;
  }
  // Stops at the first failed write.
  for (size_t i = 0; i < shapes.size() && ok; ++i) {
    char name[32];
    // A three-digit index from the shape's position; for example, 7 gives "/shape007.png".
    std::snprintf(name, sizeof name, "/shape%03zu.png", i);
    ok = WriteMask(folder + name, shapes[i].draw());
  }
  if (!ok) {
    std::fprintf(stderr, "make_masks: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
