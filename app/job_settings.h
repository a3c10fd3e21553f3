// The job the program does, as process-wide records reached through accessors: the
// target size and how it binds, sharpening, output format, the resize switch, the
// preview limits and the opened pictures. The style and mask choices live beside
// these in imaging/styles/style_settings.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/image_source.h"
#include "imaging/sharpen.h"

namespace velmora::app {

struct TargetSize {
  int32_t width = 130;
  int32_t height = 110;
};

// Which sides of the target limit the result.
enum SizeLockMode : int32_t {
  kBindBoth = 0,
  kBindWidth = 1,   // only the width limits (with a frame style the height is free)
  kBindHeight = 2,  // only the height limits
};

struct OutputFormatSettings {
  int32_t formatIndex = 0;  // 0 JPEG, 1 GIF, 2 PNG, 3 BMP, 4 TGA, 5 WebP, 6 AVIF
  int32_t jpegQuality = 95;
  int32_t webpQuality = 90;
  int32_t webpLossless = 0;
  int32_t avifQuality = 60;
  int32_t avifSpeed = 6;  // 0 slowest and smallest to 9
  int32_t pngColourMode = 2;  // 1 8-bit, 2 24-bit, 3 24-bit with alpha
  int32_t pngInterlaced = 0;
  int32_t pngReserved = 0;
  int32_t pngFourth = 1;
  int32_t gifColours = 256;
  int32_t bmpBits = 24;
  int32_t keepMetadata = 0;  // the source's metadata in results: 0 none, 1 all, 2 copyright
};

struct PreviewBox {
  int32_t first = 100;
  int32_t second = 100;
  int32_t third = 1;
  int32_t maxWidth = 100;  // largest preview rendering
  int32_t maxHeight = 100;
};

// The opened pictures (the program keeps at most one) and the current index.
class SourceList {
 public:
  void Clear();
  // Adds a record for the path and returns it.
  ImageSource* Add(const std::string& path);
  ImageSource* Current();
  ImageSource* At(int32_t index);
  int32_t Count() const { return static_cast<int32_t>(records_.size()); }
  void SetCurrentIndex(int32_t index) { current_ = index; }
  void SetCropSelector(int32_t selector);
  // The turn buttons: every selected record turns, then its smart rectangle follows.
  void TurnSelectedRight();
  void TurnSelectedLeft();

 private:
  std::vector<std::unique_ptr<ImageSource>> records_;
  int32_t current_ = 0;
};

// How the resize step reduces a picture: the area and interpolating resamplers the
// main window uses, or Lanczos-3 for a sharper reduction (the command line and jobs).
enum Resampler : int32_t {
  kResamplerArea = 0,
  kResamplerLanczos3 = 1,
};

// Where the smart rectangle goes: centred (the main window), or on the picture's most
// interesting part (the command line and jobs).
enum SmartCropPlacement : int32_t {
  kSmartCropCentre = 0,
  kSmartCropAttention = 1,
};

// The main window's target once it opens.
inline constexpr int32_t kWindowTargetWidth = 320;
inline constexpr int32_t kWindowTargetHeight = 240;

TargetSize* GetTargetSize();
int32_t* GetSizeLockMode();
void SetSizeLockMode(int32_t mode);
imaging::SharpenSettings* GetSharpenSettings();
OutputFormatSettings* GetOutputFormatSettings();
int32_t* GetResizeEnabled();
int32_t* GetResampler();
int32_t* GetSmartCropPlacement();
PreviewBox* GetPreviewBox();
SourceList* GetSourceList();

// The values the records take when the program's static objects are built.
void ResetJobSettings();
// The second wave of defaults at start-up: preview box, target size, resize switch,
// empty source list.
void SetStartupJobDefaults();

}  // namespace velmora::app
