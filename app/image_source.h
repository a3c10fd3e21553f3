// One opened picture: its path and file facts, its quarter turns and its crop state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/abi/dib_image.h"
#include "host/abi/image_info.h"
#include "imaging/crop.h"

namespace velmora::app {

// What a file is, judged by its extension.
enum SourceKind : int32_t {
  kSourceStill = 0,
  kSourceVideo = 1,
  kSourceFlash = 2,
  kSourceOther = 3,
};

// Which of the three rectangles applies.
enum CropSelector : int32_t {
  kCropManual = 0,
  kCropSmart = 1,
  kCropThird = 2,
};

struct ImageSource {
  std::string path = "Default Name";
  std::string displayName;  // file name with its extension in lower case
  std::string sizeText = "15KB";
  std::string nameKey;  // same as the display name
  int64_t fileSize = -1;
  int32_t quarterTurns = 0;  // 0 ... 3 turns of 90 degrees clockwise
  int32_t selected = 0;      // the turn buttons act on selected records
  ImageInfo info{};
  int32_t cropSelector = kCropManual;
  imaging::CropRect spareRect;
  imaging::CropRect manualRect;
  imaging::CropRect smartRect;
  imaging::CropRect thirdRect;
  int32_t sourceKind = kSourceStill;
  int32_t infoValid = 0;
  int64_t creationTime = 0;    // seconds since the epoch
  int32_t frameIndex = -1;     // frame taken from a video source; -1 = the thumbnail's
  uint8_t smartRectValid = 0;  // set once the smart rectangle has been computed
  int32_t serial = 0;          // identity of the record, from a process-wide counter
};

// Kind from the lower-cased extension with its dot (".jpg" ...).
int32_t SourceKindForExtension(const std::string& lowerExtension);

// A new record for a path: names, kind, and size, size text and creation time when the
// file exists. Takes the next serial.
std::unique_ptr<ImageSource> MakeImageSource(const std::string& path);

// The frame at the record's frame index of a video source (without one, the frame a
// tenth of the way in, as its thumbnail shows), or null (not a video, no reader for the
// file, an empty frame size or a frame that does not decode).
DibImage* GrabVideoFrame(const ImageSource& source);

}  // namespace velmora::app
