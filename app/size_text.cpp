#include "app/size_text.h"

#include <cstdio>

namespace velmora::app {
namespace {

constexpr int64_t kKilo = 1024;
constexpr int64_t kMega = int64_t{1} << 20;
constexpr int64_t kGiga = int64_t{1} << 30;

}  // namespace

std::string FormatSizeText(int64_t bytes) {
  char text[64] = {};
  if (bytes >= kGiga) {
    const int64_t whole = bytes / kGiga;
    const int64_t hundredths = ((bytes % kGiga) / kMega) / 10;
    if (hundredths == 0) {
      std::snprintf(text, sizeof text, "%lld GB", static_cast<long long>(whole));
    } else {
      // The lower-case unit here is how the program has always written it.
      std::snprintf(text, sizeof text, "%lld,%02lld Gb", static_cast<long long>(whole),
                    static_cast<long long>(hundredths));
    }
  } else if (bytes >= kMega) {
    const int64_t whole = bytes / kMega;
    const int64_t tenths = ((bytes % kMega) / kKilo) / 100;
    if (tenths == 0) {
      std::snprintf(text, sizeof text, "%lld MB", static_cast<long long>(whole));
    } else {
      std::snprintf(text, sizeof text, "%lld,%lld MB", static_cast<long long>(whole),
                    static_cast<long long>(tenths));
    }
  } else if (bytes >= kKilo) {
    const int64_t whole = bytes / kKilo;
    if (whole >= 100) {
      std::snprintf(text, sizeof text, "%lld KB", static_cast<long long>(whole));
    } else {
      std::snprintf(text, sizeof text, "%lld,%lld KB", static_cast<long long>(whole),
                    static_cast<long long>((bytes % kKilo) / 100));
    }
  }
  return text;
}

}  // namespace velmora::app
