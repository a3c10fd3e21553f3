/*
 * Finds a path's extension and matches it, ignoring letter case, against space-separated extension
 * lists.
 */
#include "host/extension_match.h"

#include <cctype>

namespace velmora::host {
namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ExtensionOf(std::string_view path) {
  // Scanning from the end, the last '.' wins, so "a.tar.gz" gives "gz" and a trailing '.' gives an
  // empty extension. Only '/' ends a component.
  for (size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
    if (c == '.') return std::string(path.substr(i));
    if (c == '/') break;
  }
  return {};
}

bool ExtensionListMatches(std::string_view list, std::string_view extension) {
  size_t position = 0;
  while (position < list.size()) {
    while (position < list.size() && list[position] == ' ') ++position;
    const size_t end = list.find(' ', position);
    std::string_view entry = list.substr(
        position, end == std::string_view::npos ? std::string_view::npos : end - position);
    position = end == std::string_view::npos ? list.size() : end;
    if (entry.empty()) continue;
    // Example: the list " .JPG  png" matches "jpg" through the entry ".JPG". An entry that is a
    // lone '.' becomes empty and matches only an empty extension.
    if (entry.front() == '.') entry.remove_prefix(1);
    if (EqualIgnoringCase(entry, extension)) return true;
  }
  return false;
}

}  // namespace velmora::host
