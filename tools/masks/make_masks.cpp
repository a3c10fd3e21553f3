// Generates the shipped mask pictures into the folder given on the command line:
// "rectangle.png" and the shapes "shape000.png" onwards. White is where the picture
// stays, black where the background shows, grey in between. Hard-edged shapes are
// anti-aliased by supersampling the pixels their outline crosses; soft shapes are
// evaluated as smooth functions. Random edges use fixed seeds, so every run writes
// the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/styles/png_encoder.h"

namespace velmora::tools {
namespace {

constexpr int kSize = 512;
constexpr double kPi = 3.14159265358979323846;

// Shapes are described on the square [-1, 1] x [-1, 1], y downwards.
using Inside = std::function<bool(double x, double y)>;
using Opacity = std::function<double(double x, double y)>;

struct Point {
  double x, y;
};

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
  const int corners = inner == outer ? points : 2 * points;
  for (int i = 0; i < corners; ++i) {
    const double r = (inner == outer || i % 2 == 0) ? outer : inner;
    const double a = -kPi / 2 + turn + 2 * kPi * i / corners;
    poly.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return poly;
}

bool InCircle(double x, double y, double cx, double cy, double r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
}

bool InRoundedBox(double x, double y, double hx, double hy, double r) {
  const double qx = std::abs(x) - (hx - r), qy = std::abs(y) - (hy - r);
  if (qx > r || qy > r) return false;
  if (qx <= 0 || qy <= 0) return true;
  return qx * qx + qy * qy < r * r;
}

double SmoothStep(double edge0, double edge1, double v) {
  const double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A small fixed-seed generator (the same numbers on every platform).
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  double Next() {  // in [0, 1)
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / double(1u << 24);
  }

 private:
  uint32_t state_;
};

// A smooth periodic wobble: random harmonics of an angle, fixed by the seed.
class Wobble {
 public:
  Wobble(uint32_t seed, int harmonics, double amplitude, double falloff) {
    Random random(seed);
    for (int k = 1; k <= harmonics; ++k) {
      const double a = amplitude * std::pow(k, -falloff) * (0.5 + random.Next());
      terms_.push_back({k, a, 2 * kPi * random.Next()});
    }
  }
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
  TornEdge(uint32_t seed, int steps, double depth) : offsets_(steps + 1) {
    Random random(seed);
    double v = 0.5;
    for (double& o : offsets_) {
      v = std::clamp(v + (random.Next() - 0.5) * 0.9, 0.0, 1.0);
      o = depth * (0.25 + 0.75 * v * (0.6 + 0.4 * random.Next()));
    }
  }
  double At(double t) const {  // t in [-1, 1]
    const double p = (t + 1) / 2 * (offsets_.size() - 1);
    const size_t i = std::min(static_cast<size_t>(p), offsets_.size() - 2);
    const double f = p - i;
    return offsets_[i] * (1 - f) + offsets_[i + 1] * f;
  }

 private:
  std::vector<double> offsets_;
};

double Coordinate(double pixel) { return pixel / kSize * 2 - 1; }

// Hard shapes: each pixel corner is tested once; pixels whose corners disagree are
// supersampled 8 x 8.
std::vector<uint8_t> DrawHard(const Inside& inside) {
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
      grey[y * kSize + x] = static_cast<uint8_t>((hits * 255 + 32) / 64);
    }
  }
  return grey;
}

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

bool WriteMask(const std::string& path, const std::vector<uint8_t>& grey) {
  std::vector<uint8_t> rgb;
  rgb.reserve(grey.size() * 3);
  for (uint8_t v : grey) rgb.insert(rgb.end(), {v, v, v});
  std::vector<uint8_t> png;
  return EncodePng(rgb, kSize, kSize, 3, png) && WriteFileBytes(path, png);
}

// The heart: two lobes and a point, the classic implicit curve scaled to the square.
bool InHeart(double x, double y) {
  const double hx = x * 1.18, hy = -(y * 1.22 + 0.1);
  const double a = hx * hx + hy * hy - 1;
  return a * a * a - hx * hx * hy * hy * hy < 0;
}

// A postage stamp: a rectangle whose edges are bitten by evenly spaced half circles.
bool InStamp(double x, double y) {
  const double edge = 0.92, bite = 0.045;
  if (std::abs(x) > edge || std::abs(y) > edge) return false;
  const int holes = 11;
  const double step = 2 * edge / holes;
  auto bitten = [&](double along, double across) {
    const double k = std::round((along + edge) / step - 0.5);
    const double centre = -edge + (k + 0.5) * step;
    return InCircle(along, across, centre, edge, bite) ||
           InCircle(along, across, centre, -edge, bite);
  };
  return !bitten(x, y) && !bitten(y, x);
}

bool InGear(double x, double y) {
  const double r = std::hypot(x, y), a = std::atan2(y, x);
  if (r < 0.22) return false;  // the axle hole
  const double tooth = std::fmod(a / (2 * kPi) * 12 + 12.25, 1.0);
  return r < (tooth < 0.5 ? 0.95 : 0.78);
}

bool InPuzzle(double x, double y) {
  const double body = 0.62, knob = 0.2;
  const bool inBody = std::abs(x) < body && std::abs(y) < body;
  const bool knobs =
      InCircle(x, y, 0, -body - knob * 0.6, knob) || InCircle(x, y, body + knob * 0.6, 0, knob);
  const bool sockets =
      InCircle(x, y, 0, body - knob * 0.6, knob) || InCircle(x, y, -body + knob * 0.6, 0, knob);
  return (inBody && !sockets) || knobs;
}

bool InFilmStrip(double x, double y) {
  if (std::abs(y) > 0.86) return false;
  if (std::abs(y) < 0.66) return true;
  const double step = 0.2, phase = std::fmod(x + 1 + step / 2, step) - step / 2;
  const bool hole = std::abs(phase) < 0.055 && std::abs(std::abs(y) - 0.76) < 0.05;
  return !hole;
}

struct Shape {
  const char* what;
  std::function<std::vector<uint8_t>()> draw;
};

std::vector<Shape> AllShapes() {
  auto hard = [](Inside f) { return [f] { return DrawHard(f); }; };
  auto soft = [](Opacity f) { return [f] { return DrawSoft(f); }; };
  auto polygon = [hard](std::vector<Point> p) {
    return hard([p](double x, double y) { return InPolygon(p, x, y); });
  };
  const Wobble cloudWobble(11, 3, 0.02, 1.0);
  const Wobble splash(29, 9, 0.09, 0.7);
  const Wobble rough(47, 40, 0.012, 0.35);
  const TornEdge tornTop(101, 90, 0.07), tornBottom(103, 90, 0.07), tornLeft(107, 90, 0.07),
      tornRight(109, 90, 0.07);
  return {
      {"ellipse", hard([](double x, double y) { return x * x + y * y < 0.98 * 0.98; })},
      {"rounded rectangle",
       hard([](double x, double y) { return InRoundedBox(x, y, 0.96, 0.96, 0.2); })},
      {"pill", hard([](double x, double y) { return InRoundedBox(x, y, 0.96, 0.96, 0.55); })},
      {"diamond", hard([](double x, double y) { return std::abs(x) + std::abs(y) < 0.98; })},
      {"triangle", polygon({{0, -0.95}, {0.97, 0.9}, {-0.97, 0.9}})},
      {"triangle down", polygon({{-0.97, -0.9}, {0.97, -0.9}, {0, 0.95}})},
      {"pentagon", polygon(Star(5, 0.98, 0.98))},
      {"hexagon", polygon(Star(6, 0.98, 0.98, kPi / 6))},
      {"octagon", polygon(Star(8, 1.05, 1.05, kPi / 8))},
      {"star", polygon(Star(5, 0.99, 0.42))},
      {"six-pointed star", polygon(Star(6, 0.99, 0.58))},
      {"eight-pointed star", polygon(Star(8, 0.99, 0.55))},
      {"heart", hard(InHeart)},
      {"cloud", hard([cloudWobble](double x, double y) {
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
       soft([](double x, double y) { return 1 - SmoothStep(0.5, 1.0, std::hypot(x, y)); })},
      {"soft rectangle", soft([](double x, double y) {
         return SmoothStep(1.0, 0.72, std::abs(x)) * SmoothStep(1.0, 0.72, std::abs(y));
       })},
      {"torn paper", hard([=](double x, double y) {
         return y > -1 + tornTop.At(x) && y < 1 - tornBottom.At(x) && x > -1 + tornLeft.At(y) &&
                x < 1 - tornRight.At(y);
       })},
      {"stamp", hard(InStamp)},
      {"scalloped circle", hard([](double x, double y) {
         return std::hypot(x, y) < 0.9 + 0.06 * std::cos(16 * std::atan2(y, x));
       })},
      {"flower", hard([](double x, double y) {
         const double a = std::atan2(y, x);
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
         if (std::abs(x) > 0.97 || std::abs(y) > 0.8) return false;
         return !InCircle(std::abs(x), std::abs(y), 0.97, 0.8, 0.22) &&
                !InCircle(std::abs(x), y, 0.97, 0, 0.1);
       })},
      {"speech bubble", hard([](double x, double y) {
         return InRoundedBox(x, y + 0.18, 0.96, 0.72, 0.3) ||
                InPolygon({{-0.5, 0.4}, {-0.05, 0.4}, {-0.65, 0.97}}, x, y);
       })},
      {"shield", hard([](double x, double y) {
         if (std::abs(x) > 0.88 || y < -0.92) return false;
         if (y < 0.0) return true;
         const double t = std::min(y / 0.97, 1.0);  // narrows to a point at the bottom
         return std::abs(x) < 0.88 * std::pow(std::cos(t * kPi / 2), 0.75);
       })},
      {"crescent", hard([](double x, double y) {
         return InCircle(x, y, 0, 0, 0.97) && !InCircle(x, y, 0.42, -0.18, 0.78);
       })},
      {"drop", hard([](double x, double y) {
         // A circle and the cone from the tip that touches it.
         const double cy = 0.33, r = 0.62, tipY = -0.97;
         if (InCircle(x, y, 0, cy, r)) return true;
         const double half = std::asin(r / (cy - tipY));
         const double touch = cy - r * r / (cy - tipY);  // where the cone meets the circle
         return y > tipY && y < touch && std::atan2(std::abs(x), y - tipY) < half;
       })},
      {"oval", hard([](double x, double y) { return x * x / 0.8 + y * y / 0.62 < 1; })},
      {"soft ellipse",
       soft([](double x, double y) { return SmoothStep(1.0, 0.8, std::hypot(x, y)); })},
      {"wavy rectangle", hard([](double x, double y) {
         const double wx = 0.88 + 0.05 * std::sin(y * 5 * kPi);
         const double wy = 0.88 + 0.05 * std::sin(x * 5 * kPi);
         return std::abs(x) < wx && std::abs(y) < wy;
       })},
      {"rough edges", hard([rough](double x, double y) {
         const double a = std::atan2(y, x);
         const double m = std::max(std::abs(x), std::abs(y));
         return InRoundedBox(x, y, 0.9, 0.9, 0.1) && m < 0.9 + rough(a) - 0.01;
       })},
      {"arch window", hard([](double x, double y) {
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
         return InCircle(x, y, -0.62, 0, 1.35) && InCircle(x, y, 0.62, 0, 1.35) &&
                std::abs(y) < 0.99;
       })},
      {"sunburst", polygon(Star(16, 0.99, 0.8))},
      {"gear", hard(InGear)},
      {"puzzle piece", hard(InPuzzle)},
      {"film strip", hard(InFilmStrip)},
      {"clover", hard([](double x, double y) {
         return InCircle(x, y, 0, -0.48, 0.5) || InCircle(x, y, 0, 0.48, 0.5) ||
                InCircle(x, y, -0.48, 0, 0.5) || InCircle(x, y, 0.48, 0, 0.5);
       })},
      {"splash", hard([splash](double x, double y) {
         return std::hypot(x, y) < 0.72 + splash(std::atan2(y, x));
       })},
      {"circle", hard([](double x, double y) { return x * x + y * y < 0.7 * 0.7; })},
      {"four-pointed star", polygon(Star(4, 0.99, 0.3))},
      {"horizontal band",
       soft([](double, double y) { return SmoothStep(0.85, 0.45, std::abs(y)); })},
      {"soft rounded rectangle", soft([](double x, double y) {
         const double d =
             std::hypot(std::max(std::abs(x) - 0.45, 0.0), std::max(std::abs(y) - 0.45, 0.0));
         return SmoothStep(0.55, 0.25, d);
       })},
  };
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
  bool ok = WriteMask(folder + "/rectangle.png", std::vector<uint8_t>(kSize * kSize, 255));
  const std::vector<Shape> shapes = AllShapes();
  for (size_t i = 0; i < shapes.size() && ok; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/shape%03zu.png", i);
    ok = WriteMask(folder + name, shapes[i].draw());
  }
  if (!ok) {
    std::fprintf(stderr, "make_masks: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
