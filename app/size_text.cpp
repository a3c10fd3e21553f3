#include "app/size_text.h"

#include <iterator>
#include <string>

namespace velmora::app {

std::string FormatSizeText(int64_t bytes, std::string_view separator) {
  if (bytes < 0) return {};
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  // Terabytes are the last unit: the remainder times ten stays within 64 bits.
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  constexpr size_t kLast = std::size(kUnits) - 1;
  int64_t unit = 1024;
  for (size_t i = 0;; ++i, unit *= 1024) {
    // Tenths of the unit, rounded half up; 1023.96 KB rounds to 1024.0 and so is 1.0 MB.
    const int64_t tenths = bytes / unit * 10 + ((bytes % unit) * 10 + unit / 2) / unit;
    if (tenths < 10240 || i == kLast) {
      return std::to_string(tenths / 10) + std::string(separator) + std::to_string(tenths % 10) +
             " " + kUnits[i];
    }
  }
}

}  // namespace velmora::app
