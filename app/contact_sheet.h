// A contact sheet of a video: frames evenly spread over its length laid out in a grid,
// each optionally with its time, under an optional line naming the file and its facts.
// The command line, the batch and the main window make sheets through this one path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"

namespace velmora::app {

inline constexpr int32_t kMaxSheetGridSide = 20;
inline constexpr int32_t kMinSheetWidth = 160;
inline constexpr int32_t kMaxSheetWidth = 16384;

struct SheetSettings {
  int32_t columns = 4;
  int32_t rows = 4;
  int32_t width = 1600;  // of the whole sheet, in pixels
  bool timestamps = false;
  bool header = false;
};

// "CxR" with both sides 1 to kMaxSheetGridSide.
bool ParseSheetGrid(const std::string& text, int32_t& columns, int32_t& rows);

// One cell of a sheet: the frame its time asks for and the frame it shows (the key frame
// at or before it, or that frame itself when the key frame is already on the sheet).
struct SheetFrame {
  int32_t wanted = 0;
  int32_t shown = 0;
};

struct ContactSheet {
  DibImage* picture = nullptr;  // the caller frees it (FreeImage32); null on failure
  std::string error;            // why it failed
  std::vector<SheetFrame> frames;
  double frameRate = 0.0;
  // Cells left empty at the end because the stream stops before the length its file
  // states, and the length it has.
  int32_t emptyCells = 0;
  double realLength = 0.0;
};

// The frame each of `cells` cells asks for: cell i at (i + 0.5) / cells of the length,
// so that none is the very first or the very last.
std::vector<int32_t> SheetFrameIndexes(int32_t frameCount, int32_t cells);

// "1:02:03" from an hour on, "2:03" below; "0:02.4" with tenths.
std::string SheetTimeText(double seconds, bool tenths = false);

// Whether the file is a video some module reads (by its extension).
bool IsSheetVideo(const std::string& path);

// The size the sheet of the video at `path` will have; false when it cannot be told.
bool PredictSheetSize(const std::string& path, const SheetSettings& settings, int32_t* width,
                      int32_t* height);

// Makes the sheet of the video at `path`; `name` is what the header calls it (the file's
// name when empty). The video is opened once for every frame.
ContactSheet MakeContactSheet(const std::string& path, const SheetSettings& settings,
                              const std::string& name = {});

}  // namespace velmora::app
