// Turns the opened picture into a picture of the size the job asks for: crop by the
// selected rectangle, fit into the box, resample, then turn by the quarter turns.
// Every renderer (saving, previews, the command line) comes through here.
#pragma once

#include <cstdint>

#include "app/image_source.h"
#include "host/abi/dib_image.h"
#include "imaging/fit.h"

namespace velmora::app {

struct JobSnapshot;

// The side a free side of the target becomes (frame styles only).
inline constexpr int32_t kUnlimitedSide = 30000;

// The box ResizeSource hands on: with a frame style, the side the size-lock mode
// leaves free becomes unlimited; with masks both sides bind.
void ApplySizeLock(int32_t styleKind, int32_t sizeLockMode, int32_t* width, int32_t* height);

// With Smart-Cropping on, the resized picture fills the box exactly (the smart
// rectangle has the box's proportions up to the pixels its truncated edges lose), and
// the size-lock mode does not free a side. Otherwise the crop keeps its proportions.
bool FillsBoxExactly(const ImageSource& source);
// The size a part of partWidth x partHeight pixels is resized to in the box; false
// when it fits to less than a pixel.
bool ResizedSize(const ImageSource& source, int32_t partWidth, int32_t partHeight, int32_t boxWidth,
                 int32_t boxHeight, imaging::FittedSize* size);

// Applies the job's size-lock mode to the target, then ResizeSourceToBox.
DibImage* ResizeSource(const JobSnapshot& job, ImageSource& source, int32_t targetWidth,
                       int32_t targetHeight);
// The same for the job the records hold now.
DibImage* ResizeSource(ImageSource& source, int32_t targetWidth, int32_t targetHeight);

// Crops, fits into boxWidth x boxHeight (enlarging a smaller picture), resamples with
// the job's resampler and turns. Null on any failure: no file, no loaded style for the
// job's selection, unreadable picture, a fit below one pixel, a video without a frame,
// a kind that is no picture.
DibImage* ResizeSourceToBox(const JobSnapshot& job, ImageSource& source, int32_t boxWidth,
                            int32_t boxHeight);

// Crops and turns at the picture's own scale.
DibImage* LoadSourceFullSize(ImageSource& source);

}  // namespace velmora::app
