/*
 * Maps anchor codes to their list labels and back, ignoring letter case, and keeps the single
 * settings record that every caller shares.
 */
#include "imaging/watermark/watermark_settings.h"

#include <array>
#include <cctype>

namespace velmora::imaging::watermark {
namespace {

// Indexed by anchor code, so the order must follow AnchorCode.
constexpr std::array<std::string_view, kAnchorCount> kAnchorLabels = {
    "Center",       "Left-Top",      "Right-Top", "Left-Bottom",
    "Right-Bottom", "Bottom-Center", "Top-Center"};

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view AnchorLabel(int32_t code) {
  return code >= 0 && code < kAnchorCount ? kAnchorLabels[code] : std::string_view();
}

std::optional<int32_t> AnchorFromLabel(std::string_view label) {
  for (int32_t code = 0; code < kAnchorCount; ++code) {
    if (SameLetters(label, kAnchorLabels[code])) return code;
  }
  return std::nullopt;
}

WatermarkSettings* GetWatermarkSettings() {
  // Built once with the struct's defaults; every call returns the same address.
  static WatermarkSettings settings;
  return &settings;
}

}  // namespace velmora::imaging::watermark
