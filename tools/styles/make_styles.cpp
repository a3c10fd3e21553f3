// Generates the shipped style templates ("rect.tbs", "srounded.tbs", "rounded.tbs",
// "crop corners.tbs") into the folder given on the command line.
//
// Every part of a template is drawn as one small square picture of a framed area: four
// corner pieces with everything that bends, and between them a short stretch where the
// border runs straight, from which the edge tiles are cut. All drawing is computed from
// a signed distance to the shape's outline and supersampled, so the output is smooth and
// the same on every run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/styles/png_encoder.h"

namespace velmora::tools {
namespace {

constexpr double kPi = 3.14159265358979323846;

// How a style shapes the thumbnail's corners.
struct CornerShape {
  double radius = 0;   // rounded corners
  double chamfer = 0;  // corners cut off at 45 degrees, measured along each side
  double Reach() const { return std::max(radius, chamfer); }
  bool Square() const { return radius == 0 && chamfer == 0; }
};

struct Box {
  double x0, y0, x1, y1;
};

// Distance from a point to the outline of the shaped box: positive inside, negative
// outside (pixel units, y downwards).
double InsideDistance(const CornerShape& shape, const Box& box, double x, double y) {
  const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  const double hx = (box.x1 - box.x0) / 2, hy = (box.y1 - box.y0) / 2;
  const double px = std::abs(x - cx), py = std::abs(y - cy);
  const double r = std::min({shape.radius, hx, hy});
  const double qx = px - (hx - r), qy = py - (hy - r);
  const double outside =
      std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
  double d = outside;
  if (shape.chamfer > 0) {
    const double cut = (px + py - (hx + hy - shape.chamfer)) / std::sqrt(2.0);
    d = std::max(d, cut);
  }
  return -d;
}

// One part's drawing: a square picture and the eight piece rectangles cut from it.
struct PartPicture {
  int size = 0;
  std::vector<uint8_t> rgba;
  std::array<std::array<int32_t, 4>, 8> rects{};
};

// Layout of a part: corner pieces corner x corner; edge tiles kTile long and as thick
// as the frame on that side.
constexpr int kTile = 4;

PartPicture MakeLayout(int corner, int left, int top, int right, int bottom) {
  PartPicture part;
  const int s = 2 * corner + kTile;
  part.size = s;
  part.rgba.assign(static_cast<size_t>(s) * s * 4, 0);
  part.rects = {{{0, 0, corner, corner},
                 {s - corner, 0, s, corner},
                 {0, s - corner, corner, s},
                 {s - corner, s - corner, s, s},
                 {0, corner, left, corner + kTile},
                 {s - right, corner, s, corner + kTile},
                 {corner, 0, corner + kTile, top},
                 {corner, s - bottom, corner + kTile, s}}};
  return part;
}

void SetPixel(PartPicture& part, int x, int y, double r, double g, double b, double a) {
  uint8_t* p = &part.rgba[(static_cast<size_t>(y) * part.size + x) * 4];
  auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  p[0] = byte(r);
  p[1] = byte(g);
  p[2] = byte(b);
  p[3] = byte(a);
}

// Averages f over an n x n grid of points inside pixel (x, y).
template <typename F>
double Supersample(int x, int y, int n, F f) {
  double sum = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) sum += f(x + (i + 0.5) / n, y + (j + 0.5) / n);
  }
  return sum / (n * n);
}

double SmoothStep(double edge0, double edge1, double v) {
  const double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Part 0: the corner mask. Red is the share of the pixel inside the shape.
PartPicture CornerMaskPart(const CornerShape& shape) {
  const int corner = std::max(2, static_cast<int>(std::ceil(shape.Reach())) + 1);
  PartPicture part = MakeLayout(corner, 2, 2, 2, 2);
  const Box box{0, 0, double(part.size), double(part.size)};
  for (int y = 0; y < part.size; ++y) {
    for (int x = 0; x < part.size; ++x) {
      const double v = 255 * Supersample(x, y, 8, [&](double px, double py) {
                         return InsideDistance(shape, box, px, py) > 0 ? 1.0 : 0.0;
                       });
      SetPixel(part, x, y, v, v, v, 255);
    }
  }
  return part;
}

// Part 1: the bevel. Red 128 leaves the picture, more lightens, less darkens. The light
// comes from the top left, so a border facing it lightens and one facing away darkens,
// fading towards the inside over `width` pixels; curved corners turn smoothly between.
PartPicture BevelPart(const CornerShape& shape, int width, double strength) {
  const int corner = static_cast<int>(std::ceil(shape.Reach())) + width + 1;
  PartPicture part = MakeLayout(corner, width, width, width, width);
  const Box box{0, 0, double(part.size), double(part.size)};
  const double lx = -std::sqrt(0.5), ly = -std::sqrt(0.5);
  auto shade = [&](double px, double py) {
    const double d = InsideDistance(shape, box, px, py);
    if (d <= 0 || d >= width) return 128.0;
    // The outward normal is the direction in which the inside distance falls fastest.
    const double e = 0.25;
    const double gx =
        InsideDistance(shape, box, px + e, py) - InsideDistance(shape, box, px - e, py);
    const double gy =
        InsideDistance(shape, box, px, py + e) - InsideDistance(shape, box, px, py - e);
    const double length = std::hypot(gx, gy);
    if (length == 0) return 128.0;
    const double facing = (-gx * lx - gy * ly) / length;
    const double fade = std::pow(1 - d / width, 1.4);
    return 128 + strength * facing * fade;
  };
  for (int y = 0; y < part.size; ++y) {
    for (int x = 0; x < part.size; ++x) {
      const double v = Supersample(x, y, 4, shade);
      SetPixel(part, x, y, v, v, v, 255);
    }
  }
  return part;
}

// Separable Gaussian blur of a float map.
void Blur(std::vector<double>& map, int w, int h, double sigma) {
  const int reach = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * reach + 1);
  double total = 0;
  for (int i = -reach; i <= reach; ++i)
    total += kernel[i + reach] = std::exp(-i * i / (2 * sigma * sigma));
  for (double& k : kernel) k /= total;
  std::vector<double> tmp(map.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int i = -reach; i <= reach; ++i)
        sum += kernel[i + reach] * map[y * w + std::clamp(x + i, 0, w - 1)];
      tmp[y * w + x] = sum;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int i = -reach; i <= reach; ++i)
        sum += kernel[i + reach] * tmp[std::clamp(y + i, 0, h - 1) * w + x];
      map[y * w + x] = sum;
    }
  }
}

struct ShadowLook {
  int left, top, right, bottom;  // frame widths around the picture
  double offset;                 // how far the shadow falls to the bottom right
  double sigma;                  // softness
  double opacity;
  double ambientSigma;  // a faint shade all around, so the picture lifts off the page
  double ambientOpacity;
};

// Part 2: the shadow frame. The picture sits inside the frame; the pieces draw a soft
// black shadow of the shaped picture, fallen to the bottom right.
PartPicture ShadowPart(const CornerShape& shape, const ShadowLook& look) {
  const int corner = std::max(look.left, look.top) + static_cast<int>(std::ceil(shape.Reach())) +
                     static_cast<int>(std::ceil(look.offset + 3 * look.sigma)) + 2;
  PartPicture part = MakeLayout(corner, look.left, look.top, look.right, look.bottom);
  const int s = part.size;
  // Draw on a larger map so the blur sees the shape's surroundings, then cut the middle.
  const int margin = static_cast<int>(std::ceil(4 * std::max(look.sigma, look.ambientSigma))) + 2;
  const int m = s + 2 * margin;
  const Box picture{double(margin + look.left), double(margin + look.top),
                    double(margin + s - look.right), double(margin + s - look.bottom)};
  auto coverage = [&](double dx, double dy) {
    std::vector<double> map(static_cast<size_t>(m) * m);
    const Box moved{picture.x0 + dx, picture.y0 + dy, picture.x1 + dx, picture.y1 + dy};
    for (int y = 0; y < m; ++y) {
      for (int x = 0; x < m; ++x) {
        map[y * m + x] = Supersample(x, y, 4, [&](double px, double py) {
          return InsideDistance(shape, moved, px, py) > 0 ? 1.0 : 0.0;
        });
      }
    }
    return map;
  };
  std::vector<double> dropped = coverage(look.offset, look.offset);
  Blur(dropped, m, m, look.sigma);
  std::vector<double> ambient = coverage(0, 0);
  Blur(ambient, m, m, look.ambientSigma);
  for (int y = 0; y < s; ++y) {
    for (int x = 0; x < s; ++x) {
      const size_t i = static_cast<size_t>(y + margin) * m + (x + margin);
      const double a1 = look.opacity * dropped[i], a2 = look.ambientOpacity * ambient[i];
      SetPixel(part, x, y, 0, 0, 0, 255 * (1 - (1 - a1) * (1 - a2)));
    }
  }
  return part;
}

// Part 3: the soft border. Red is the picture's opacity: clear at the outline, full
// `width` pixels inside, following the shape round its corners.
PartPicture SoftBorderPart(const CornerShape& shape, int width) {
  const int corner = static_cast<int>(std::ceil(shape.Reach())) + width + 1;
  PartPicture part = MakeLayout(corner, width, width, width, width);
  const double s = part.size;
  const Box box{0, 0, s, s};
  auto opacity = [&](double px, double py) {
    if (shape.Square()) {
      // A plain rectangle fades each side on its own, which rounds the fade at corners.
      const double dx = std::min(px, s - px), dy = std::min(py, s - py);
      return SmoothStep(0, width, dx) * SmoothStep(0, width, dy);
    }
    return SmoothStep(0, width, InsideDistance(shape, box, px, py));
  };
  for (int y = 0; y < part.size; ++y) {
    for (int x = 0; x < part.size; ++x) {
      const double v = 255 * Supersample(x, y, 4, opacity);
      SetPixel(part, x, y, v, v, v, 255);
    }
  }
  return part;
}

// Part 4: kept with the template for the editors; an outline of the shape.
PartPicture OutlinePart(const CornerShape& shape) {
  const int corner = static_cast<int>(std::ceil(shape.Reach())) + 3;
  PartPicture part = MakeLayout(corner, 3, 3, 3, 3);
  const Box box{0, 0, double(part.size), double(part.size)};
  for (int y = 0; y < part.size; ++y) {
    for (int x = 0; x < part.size; ++x) {
      const double v = 255 * Supersample(x, y, 8, [&](double px, double py) {
                         const double d = InsideDistance(shape, box, px, py);
                         return d > 0 && d < 1.5 ? 1.0 : 0.0;
                       });
      SetPixel(part, x, y, v, v, v, 255);
    }
  }
  return part;
}

void AppendInt(std::vector<uint8_t>& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
}

struct StyleDesign {
  const char* fileName;
  CornerShape shape;
  int bevelWidth;
  int softWidth;
};

bool WriteStyle(const std::string& folder, const StyleDesign& design) {
  const ShadowLook look{3, 3, 9, 9, 3.0, 2.4, 0.55, 1.2, 0.18};
  const std::array<PartPicture, 5> parts = {
      CornerMaskPart(design.shape), BevelPart(design.shape, design.bevelWidth, 96),
      ShadowPart(design.shape, look), SoftBorderPart(design.shape, design.softWidth),
      OutlinePart(design.shape)};
  std::vector<uint8_t> file;
  AppendInt(file, 0);  // a style of pieces, five parts
  for (const PartPicture& part : parts) {
    for (const auto& rect : part.rects) {
      for (int32_t v : rect) AppendInt(file, v);
    }
    std::vector<uint8_t> png;
    if (!EncodePng(part.rgba, part.size, part.size, 4, png)) return false;
    AppendInt(file, static_cast<int32_t>(png.size()));
    file.insert(file.end(), png.begin(), png.end());
  }
  return WriteFileBytes(folder + "/" + design.fileName, file);
}

}  // namespace
}  // namespace velmora::tools

int main(int argc, char** argv) {
  using namespace velmora::tools;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_styles OUTPUT_FOLDER\n");
    return 2;
  }
  const StyleDesign designs[] = {
      {"rect.tbs", {0, 0}, 4, 10},
      {"srounded.tbs", {6, 0}, 4, 10},
      {"rounded.tbs", {14, 0}, 5, 12},
      {"crop corners.tbs", {0, 11}, 4, 10},
  };
  for (const StyleDesign& design : designs) {
    if (!WriteStyle(argv[1], design)) {
      std::fprintf(stderr, "make_styles: cannot write %s/%s\n", argv[1], design.fileName);
      return 1;
    }
  }
  return 0;
}
