// The shipped mask pictures: every numbered shape is there, shapes keep a clear margin
// inside their square, and no two masks are near copies of each other once fitted to a
// common size.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// A mask's coverage: the red channel, 0 .. 1, top row first.
struct Coverage {
  int width = 0, height = 0;
  std::vector<float> value;
  float At(int x, int y) const { return value[static_cast<size_t>(y) * width + x]; }
};

bool ReadCoverage(const std::string& path, Coverage& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.value.resize(static_cast<size_t>(out.width) * out.height);
  for (size_t i = 0; i < out.value.size(); ++i) out.value[i] = rgb[i * 3] / 255.0f;
  return true;
}

Coverage MakeCoverage(int width, int height, const std::function<float(int, int)>& f) {
  Coverage c{width, height, std::vector<float>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) c.value[static_cast<size_t>(y) * width + x] = f(x, y);
  }
  return c;
}

// Widest band of fully clear pixels along every edge of the square.
int ClearMargin(const Coverage& c) {
  int x0 = c.width, y0 = c.height, x1 = -1, y1 = -1;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (c.At(x, y) == 0) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return std::min(c.width, c.height);
  return std::min({x0, y0, c.width - 1 - x1, c.height - 1 - y1});
}

// The shape fitted to a kSide x kSide square: the box of its visible pixels is scaled by
// its longer side and centred, keeping its proportions (as "Fit to thumbnail size" does),
// and each cell averages 4 x 4 samples.
constexpr int kSide = 64;
constexpr float kVisible = 8 / 255.0f;

std::vector<float> Normalised(const Coverage& c) {
  int x0 = c.width, y0 = c.height, x1 = -1, y1 = -1;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (c.At(x, y) < kVisible) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  std::vector<float> cells(kSide * kSide, 0.0f);
  if (x1 < 0) return cells;
  const double side = std::max(x1 - x0 + 1, y1 - y0 + 1);
  const double cx = (x0 + x1 + 1) / 2.0, cy = (y0 + y1 + 1) / 2.0;
  for (int j = 0; j < kSide; ++j) {
    for (int i = 0; i < kSide; ++i) {
      double sum = 0;
      for (int v = 0; v < 4; ++v) {
        for (int u = 0; u < 4; ++u) {
          const int sx =
              static_cast<int>(std::floor(cx + ((i + (u + 0.5) / 4) / kSide - 0.5) * side));
          const int sy =
              static_cast<int>(std::floor(cy + ((j + (v + 0.5) / 4) / kSide - 0.5) * side));
          if (sx >= 0 && sy >= 0 && sx < c.width && sy < c.height) sum += c.At(sx, sy);
        }
      }
      cells[j * kSide + i] = static_cast<float>(sum / 16);
    }
  }
  return cells;
}

// Intersection over union of two normalised coverages.
double Overlap(const std::vector<float>& a, const std::vector<float>& b) {
  double both = 0, either = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    both += std::min(a[i], b[i]);
    either += std::max(a[i], b[i]);
  }
  return either > 0 ? both / either : 1.0;
}

std::vector<std::string> MaskNames() {
  std::vector<std::string> names = {"rectangle.png"};
  for (int i = 0; i <= 128; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "shape%03d.png", i);
    names.push_back(name);
  }
  return names;
}

struct Mask {
  std::string name;
  Coverage coverage;
};

const std::vector<Mask>& StagedMasks() {
  static const std::vector<Mask> masks = [] {
    std::vector<Mask> all;
    for (const std::string& name : MaskNames()) {
      Mask m{name, {}};
      if (ReadCoverage(VELMORA_STAGE_DIR "/Data/" + name, m.coverage)) all.push_back(m);
    }
    return all;
  }();
  return masks;
}

// Masks that run to the edge of their square on purpose.
const std::set<std::string> kEdgeToEdge = {
    "rectangle.png",
    "shape040.png",  // film strip, running off both sides
    "shape045.png",  // horizontal band, running off both sides
};
constexpr int kMinimumMargin = 4;
constexpr double kNearCopy = 0.90;

TEST(MasksArtworkTest, EveryNumberOfTheMaskListHasItsPicture) {
  const std::vector<Mask>& masks = StagedMasks();
  ASSERT_EQ(masks.size(), MaskNames().size()) << "some mask pictures are missing or unreadable";
  for (const Mask& m : masks) {
    EXPECT_EQ(m.coverage.width, m.coverage.height) << m.name;
  }
}

TEST(MasksArtworkTest, ShapesKeepAClearMarginAlongEveryEdge) {
  for (const Mask& m : StagedMasks()) {
    const int margin = ClearMargin(m.coverage);
    if (kEdgeToEdge.count(m.name)) {
      EXPECT_EQ(margin, 0) << m.name << " is listed as running to the edge";
    } else {
      EXPECT_GE(margin, kMinimumMargin) << m.name << " touches or nearly touches its square";
    }
  }
}

TEST(MasksArtworkTest, NoTwoMasksAreNearCopies) {
  const std::vector<Mask>& masks = StagedMasks();
  ASSERT_FALSE(masks.empty());
  std::vector<std::vector<float>> shapes;
  for (const Mask& m : masks) shapes.push_back(Normalised(m.coverage));
  double largest = 0;
  std::string largestPair;
  for (size_t a = 0; a < masks.size(); ++a) {
    for (size_t b = a + 1; b < masks.size(); ++b) {
      const double overlap = Overlap(shapes[a], shapes[b]);
      EXPECT_LT(overlap, kNearCopy) << masks[a].name << " and " << masks[b].name;
      if (overlap > largest) {
        largest = overlap;
        largestPair = masks[a].name + " and " + masks[b].name;
      }
    }
  }
  RecordProperty("largest_overlap", std::to_string(largest) + " (" + largestPair + ")");
  std::printf("largest overlap %.3f: %s\n", largest, largestPair.c_str());
}

// The measure itself: a moved and scaled copy is a near copy, a stretched one is not,
// and a disc in its square overlaps by about pi / 4.
TEST(MasksArtworkTest, OverlapSeesThroughSizeAndPositionButNotProportion) {
  auto disc = [](double cx, double cy, double rx, double ry) {
    return MakeCoverage(256, 256, [=](int x, int y) {
      const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      return u * u + v * v < 1 ? 1.0f : 0.0f;
    });
  };
  const Coverage square = MakeCoverage(256, 256, [](int x, int y) {
    return x >= 40 && x < 200 && y >= 40 && y < 200 ? 1.0f : 0.0f;
  });
  struct Case {
    const char* what;
    Coverage other;
    double low, high;
  };
  const Coverage big = disc(128, 128, 120, 120);
  const Case cases[] = {
      {"smaller and off centre", disc(70, 90, 50, 50), 0.97, 1.0},
      {"half as tall", disc(128, 128, 120, 60), 0.45, 0.55},
      {"the square round it", square, 0.76, 0.81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double overlap = Overlap(Normalised(big), Normalised(c.other));
    EXPECT_GE(overlap, c.low);
    EXPECT_LE(overlap, c.high);
  }
}

}  // namespace
