/*
 * Holds the table of written formats as a function-local static built on the first call, and
 * answers lookups into it by word, by a path's extension or by main-window list index.
 * FindOutputFormat normalises the word (one leading dot dropped, lower case) and compares it
 * against each row's extensions. OutputFormatOfPath cuts out the extension and passes it to
 * FindOutputFormat. KeepsAlpha combines a row's AlphaRule with the writer choices into a yes or
 * no.
 */
#include "app/output_formats.h"

#include <cctype>

namespace velmora::app {

const std::vector<OutputFormat>& OutputFormats() {
  // Built once; the pointers every lookup returns point into this static vector and stay valid for
  // the whole run.
  static const std::vector<OutputFormat> table = {
      {"jpg",
       {"jpg", "jpeg", "jpe"},
       0,
       "JPEG Image (*.jpg, *.jpeg)",
       "JPEG (*.jpg;*.jpeg)|*.jpg;|",
       AlphaRule::kNever,
       true,
       WriterSettings::kJpeg,
       SettingsDialog::kJpeg},
      {"gif",
       {"gif"},
       1,
       "GIF Image (*.gif)",
       "GIF (*.gif)|*.gif;|",
       AlphaRule::kNever,
       false,
       WriterSettings::kGif,
       SettingsDialog::kGif},
      {"png",
       {"png"},
       2,
       "PNG Image (*.png)",
       "PNG (*.png)|*.png;|",
       AlphaRule::kPngColours,
       true,
       WriterSettings::kPng,
       SettingsDialog::kPng},
      {"bmp",
       {"bmp"},
       3,
       "BMP Image (*.bmp)",
       "Windows Bitmaps (*.bmp)|*.bmp;|",
       AlphaRule::kBmp32Bits,
       false,
       WriterSettings::kBmp,
       SettingsDialog::kBmp},
      {"tga",
       {"tga"},
       4,
       "TGA Image (*.tga)",
       "TGA (*.tga)|*.tga;|",
       AlphaRule::kAlways,
       false,
       WriterSettings::kNone,
       SettingsDialog::kNone},
      // The later formats follow the first five, whose indexes job files and kept
      // settings hold.
      {"webp",
       {"webp"},
       5,
       "WebP Image (*.webp)",
       "WebP (*.webp)|*.webp;|",
       AlphaRule::kAlways,
       true,
       WriterSettings::kWebp,
       SettingsDialog::kWebp},
      {"avif",
       {"avif"},
       6,
       "AVIF Image (*.avif)",
       "AVIF (*.avif)|*.avif;|",
       AlphaRule::kAlways,
       false,
       WriterSettings::kAvif,
       SettingsDialog::kAvif},
  };
  return table;
}

const OutputFormat* FindOutputFormat(std::string_view word) {
  // Only one dot is dropped: ".Jpe" becomes "jpe" and finds the JPEG row, while "..jpg" keeps a
  // dot and finds nothing.
  if (!word.empty() && word.front() == '.') word.remove_prefix(1);
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const OutputFormat& format : OutputFormats()) {
    for (const char* extension : format.extensions) {
      // The first match in table order wins; an empty word matches no row, since no extension is
      // empty.
      if (lower == extension) return &format;
    }
  }
  return nullptr;
}

const OutputFormat* OutputFormatOfPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder, so "/a.b/c" has no extension and gives null;
  // a trailing dot passes an empty word, which also gives null.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return nullptr;
  }
  return FindOutputFormat(path.substr(dot + 1));
}

const OutputFormat* WindowFormat(int32_t windowIndex) {
  for (const OutputFormat& format : OutputFormats()) {
    // The check for zero or more skips rows marked -1, so WindowFormat(-1) gives null instead of a
    // row that is not in the list.
    if (format.windowIndex >= 0 && format.windowIndex == windowIndex) return &format;
  }
  return nullptr;
}

int32_t WindowFormatCount() {
  int32_t count = 0;
  // With this table every row has an index, so the count is 7.
  for (const OutputFormat& format : OutputFormats()) count += format.windowIndex >= 0 ? 1 : 0;
  return count;
}

bool KeepsAlpha(const OutputFormat& format, const AlphaChoice& choice) {
  switch (format.alpha) {
    case AlphaRule::kNever:
      return false;
    case AlphaRule::kAlways:
      return true;
    case AlphaRule::kPngColours:
      // Unchosen colours keep alpha; chosen ones keep it only in mode 3, so the default
      // AlphaChoice (chosen, mode 2) gives false.
      return !choice.pngColoursChosen || choice.pngColourMode == 3;
    case AlphaRule::kBmp32Bits:
      return choice.bmpBits == 32;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

}  // namespace velmora::app
