// The one table of the formats the programs write. Whatever depends on the output's
// format (the words --format takes, the extension a batch gives its pictures, the main
// window's list and save filter, whether transparency survives, whether metadata can
// go along, which writer record and which settings dialog) is looked up here, so that a
// new output format is one row. It is the core's, so that the render pipeline and both
// faces ask the same rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::app {

// The writer record a format's settings go into (host::Set...).
enum class WriterSettings { kNone, kJpeg, kGif, kPng, kBmp, kWebp, kAvif };

// The main window's dialog for a format's settings.
enum class SettingsDialog { kNone, kJpeg, kGif, kPng, kBmp, kWebp, kAvif };

// How a format holds transparency.
enum class AlphaRule {
  kNever,
  kAlways,
  kPngColours,  // unless its colours were chosen without alpha (8 or 24 bits)
  kBmp32Bits,   // with 32 bits per pixel only
};

struct OutputFormat {
  const char* name;                     // --format's word and the extension written
  std::vector<const char*> extensions;  // every extension that names it, `name` first
  int32_t windowIndex;                  // entry of the main window's list; -1: not there
  const char* windowEntry;              // that entry's caption
  const char* saveFilter;               // the save dialog's filter ("TEXT|PATTERNS|")
  AlphaRule alpha;
  bool carriesMetadata;  // --keep-metadata can put EXIF, IPTC and XMP into it
  WriterSettings writer;
  SettingsDialog dialog;
};

// Every written format, the main window's in its list's order first.
const std::vector<OutputFormat>& OutputFormats();

// The format a word or extension names ("JPEG", "jpg", ".Jpe"), or null.
const OutputFormat* FindOutputFormat(std::string_view word);

// The format of a path's extension, or null.
const OutputFormat* OutputFormatOfPath(std::string_view path);

// The format of the main window's list entry, or null.
const OutputFormat* WindowFormat(int32_t windowIndex);

// The entries of the main window's list.
int32_t WindowFormatCount();

// The writer settings transparency depends on.
struct AlphaChoice {
  int32_t pngColourMode = 2;     // 3 keeps alpha
  bool pngColoursChosen = true;  // false: the picture decides (the command line without
                                 // --png-colors), so alpha is kept
  int32_t bmpBits = 24;
};

// Whether a picture with transparency keeps it written in `format`.
bool KeepsAlpha(const OutputFormat& format, const AlphaChoice& choice);

}  // namespace velmora::app
