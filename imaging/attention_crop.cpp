/*
 * Chooses where to cut a picture for a filling crop. The picture is reduced to a small working
 * copy, and each working pixel gets an attention score from edges, saturation and skin tone. The
 * centred rectangle from ComputeSmartRect is then slid along its cut axis to the window with the
 * highest summed score. Rectangles are fractions of the displayed picture, from 0 to 1.
 * TurnAttentionPicture rotates pixels by quarter turns clockwise.
 */
#include "imaging/attention_crop.h"

#include <algorithm>
#include <cmath>

namespace velmora::imaging {
namespace {

struct Rgb {
  float r, g, b;
};

Rgb Unpack(uint32_t pixel) {
  // Red from bits 16 to 23, green 8 to 15, blue 0 to 7; any top byte is ignored.
  return {static_cast<float>(pixel >> 16 & 0xFF), static_cast<float>(pixel >> 8 & 0xFF),
          static_cast<float>(pixel & 0xFF)};
}

// Average of step x step blocks (the remainder at the right and bottom is left out).
std::vector<Rgb> Reduce(const AttentionPicture& picture, int32_t step, int32_t width,
                        int32_t height) {
  std::vector<Rgb> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Every block averages step squared pixels; step 4, for example, divides each sum by 16.
  const float count = static_cast<float>(step) * static_cast<float>(step);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      Rgb sum{0, 0, 0};
      for (int32_t dy = 0; dy < step; ++dy) {
        const uint32_t* row = picture.pixels.data() + static_cast<size_t>(y * step + dy) *
                                                          static_cast<size_t>(picture.width);
        for (int32_t dx = 0; dx < step; ++dx) {
          const Rgb p = Unpack(row[x * step + dx]);
          sum.r += p.r;
          sum.g += p.g;
          sum.b += p.b;
        }
      }
      out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = {
          sum.r / count, sum.g / count, sum.b / count};
    }
  }
  return out;
}

// Saturation counts once it stands clearly above the greys of an ordinary scene.
float SaturationScore(const Rgb& p) {
  const float spread = std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
  // A spread of 32 or less scores 0 and the full 255 scores 1; a spread of 143 scores about 0.5.
  return std::max(0.0f, spread - 32.0f) / 223.0f;
}

// Skin tones of every complexion share a narrow chromaticity (red leading green
// leading blue) at moderate brightness.
float SkinScore(const Rgb& p) {
  const float total = p.r + p.g + p.b;
  // Very dark and very bright pixels are not skin, whatever their hue.
  if (total < 90.0f || total > 720.0f) return 0.0f;
  const float r = p.r / total, g = p.g / total;
  const float distance = std::hypot(r - 0.45f, g - 0.32f);
  // The score falls linearly to 0 at a distance of 0.06. For example, (180, 128, 92) sums to 400,
  // lands exactly on (0.45, 0.32) and scores 1.
  return std::max(0.0f, 1.0f - distance / 0.06f);
}

}  // namespace

AttentionPicture TurnAttentionPicture(const AttentionPicture& picture, int32_t turns) {
  AttentionPicture current = picture;
  // Turns are reduced to 0 to 3, so -1 becomes three clockwise turns and 4 none.
  for (int32_t n = ((turns % 4) + 4) % 4; n > 0; --n) {
    AttentionPicture turned;
    turned.width = current.height;
    turned.height = current.width;
    turned.pixels.resize(current.pixels.size());
    // Clockwise: the new (x, y) shows the old (y, height - 1 - x).
    for (int32_t y = 0; y < turned.height; ++y) {
      for (int32_t x = 0; x < turned.width; ++x) {
        turned.pixels[static_cast<size_t>(y) * static_cast<size_t>(turned.width) +
                      static_cast<size_t>(x)] =
            current.pixels[static_cast<size_t>(current.height - 1 - x) *
                               static_cast<size_t>(current.width) +
                           static_cast<size_t>(y)];
      }
    }
    current = std::move(turned);
  }
  return current;
}

std::vector<float> AttentionScores(const AttentionPicture& picture, int32_t* width,
                                   int32_t* height) {
  *width = 0;
  *height = 0;
  // A size that doesn't match the pixel count gives no scores and a 0 by 0 working size.
  if (picture.width < 1 || picture.height < 1 ||
      picture.pixels.size() !=
          static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    return {};
  }
  const int32_t longest = std::max(picture.width, picture.height);
  // Ceiling division keeps the working copy's longer side at or under kAttentionWorkingSide; each
  // side is at least 1.
  const int32_t step = (longest + kAttentionWorkingSide - 1) / kAttentionWorkingSide;
  const int32_t w = std::max(1, picture.width / step);
  const int32_t h = std::max(1, picture.height / step);
  const std::vector<Rgb> small = Reduce(picture, step, w, h);
  const auto at = [w](int32_t x, int32_t y) {
    return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
  };
  std::vector<float> luma(small.size());
  for (size_t i = 0; i < small.size(); ++i) {
    // Luma with the Rec. 601 weights.
    luma[i] = 0.299f * small[i].r + 0.587f * small[i].g + 0.114f * small[i].b;
  }
  std::vector<float> scores(small.size(), 0.0f);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      float edge = 0.0f;
      // Sobel on the inner pixels only: the picture's own border is no edge.
      if (x > 0 && y > 0 && x + 1 < w && y + 1 < h) {
        // 1020 is the largest single Sobel component, 4 times 255; a diagonal edge can push the
        // edge score above 1.
        const float gx = luma[at(x + 1, y - 1)] + 2 * luma[at(x + 1, y)] + luma[at(x + 1, y + 1)] -
                         luma[at(x - 1, y - 1)] - 2 * luma[at(x - 1, y)] - luma[at(x - 1, y + 1)];
        const float gy = luma[at(x - 1, y + 1)] + 2 * luma[at(x, y + 1)] + luma[at(x + 1, y + 1)] -
                         luma[at(x - 1, y - 1)] - 2 * luma[at(x, y - 1)] - luma[at(x + 1, y - 1)];
        // Faint gradients (noise, smooth shading) are no detail.
        edge = std::max(0.0f, std::hypot(gx, gy) - 40.0f) / 1020.0f;
      }
      const Rgb& p = small[at(x, y)];
      // Edges weigh twice as much as saturation or skin, so each score lies between 0 and just
      // under 5.
      scores[at(x, y)] = 2.0f * edge + SaturationScore(p) + SkinScore(p);
    }
  }
  *width = w;
  *height = h;
  return scores;
}

bool ComputeAttentionRect(const AttentionPicture& picture, int32_t displayedWidth,
                          int32_t displayedHeight, int32_t targetWidth, int32_t targetHeight,
                          CropRect* rect) {
  CropRect centred;
  // No centred rectangle means no attention rectangle either.
  if (!ComputeSmartRect(displayedWidth, displayedHeight, targetWidth, targetHeight, &centred)) {
    return false;
  }
  int32_t w = 0, h = 0;
  const std::vector<float> scores = AttentionScores(picture, &w, &h);
  if (scores.empty()) return false;

  // The free axis: the one the centred rectangle cuts.
  const bool acrossX = centred.right - centred.left < 1.0f;
  // A rectangle cut on both axes is treated as cut across x.
  const bool acrossY = centred.bottom - centred.top < 1.0f;
  // Neither axis is cut, so the centred rectangle is returned as it is.
  if (!acrossX && !acrossY) {
    *rect = centred;
    return true;
  }
  const int32_t full = acrossX ? displayedWidth : displayedHeight;
  const float lowEdge = acrossX ? centred.left : centred.top;
  const float highEdge = acrossX ? centred.right : centred.bottom;
  // Extent and offset are in displayed pixels: a 0.25 to 0.75 cut of a 1200-pixel width gives
  // extent 600 and offset 300.
  const auto extent = static_cast<int32_t>(std::lround((highEdge - lowEdge) * full));
  const auto centredOffset = static_cast<int32_t>(std::lround(lowEdge * full));

  // Scores summed across the fixed axis, then a window of the rectangle's extent.
  const int32_t length = acrossX ? w : h;
  std::vector<double> profile(static_cast<size_t>(length), 0.0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      profile[static_cast<size_t>(acrossX ? x : y)] +=
          scores[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
  }
  std::vector<double> prefix(profile.size() + 1, 0.0);
  for (size_t i = 0; i < profile.size(); ++i) prefix[i + 1] = prefix[i] + profile[i];
  // The window in working pixels, at least 1 and at most the length: 600 of 1200 displayed over a
  // length of 100 gives 50.
  const int32_t window = std::clamp(
      static_cast<int32_t>(std::lround(static_cast<double>(extent) * length / full)), 1, length);
  // The tolerance scales with the total score, so sums that differ only by rounding count as ties.
  const double tolerance = 1e-9 * (prefix.back() + 1.0);
  const double centredWorking = static_cast<double>(centredOffset) * length / full;
  int32_t best = 0;
  // Starting below any sum lets the first window win, since no score is negative.
  double bestSum = -1.0;
  for (int32_t start = 0; start + window <= length; ++start) {
    const double sum =
        prefix[static_cast<size_t>(start + window)] - prefix[static_cast<size_t>(start)];
    const bool better = sum > bestSum + tolerance;
    // Among tied windows, the one whose start lies nearest the centred start is kept.
    const bool tieNearer = std::fabs(sum - bestSum) <= tolerance &&
                           std::fabs(start - centredWorking) < std::fabs(best - centredWorking);
    if (better || tieNearer) {
      best = start;
      bestSum = std::max(sum, bestSum);
    }
  }
  // Back to the displayed picture's pixels; a featureless picture keeps the centre
  // exactly rather than a position rounded through the working copy.
  int32_t offset = centredOffset;
  const double bestCentred =
      prefix[static_cast<size_t>(
          std::clamp(static_cast<int32_t>(std::lround(centredWorking)), 0, length - window) +
          window)] -
      prefix[static_cast<size_t>(
          std::clamp(static_cast<int32_t>(std::lround(centredWorking)), 0, length - window))];
  // The crop moves only when the best window beats the centred one by more than the tolerance.
  if (bestSum > bestCentred + tolerance) {
    // Scaled back and clamped so the rectangle stays inside: best 10 over length 100 on 1200
    // pixels gives offset 120.
    offset =
        std::clamp(static_cast<int32_t>(std::lround(static_cast<double>(best) * full / length)), 0,
                   full - extent);
  }
  CropRect result = centred;
  const float low = static_cast<float>(offset) / static_cast<float>(full);
  const float high = static_cast<float>(offset + extent) / static_cast<float>(full);
  // Only the free axis is replaced; the other keeps the centred rectangle's edges.
  if (acrossX) {
    result.left = low;
    result.right = high;
  } else {
    result.top = low;
    result.bottom = high;
  }
  *rect = result;
  return true;
}

}  // namespace velmora::imaging
