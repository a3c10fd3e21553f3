// The crop state of an opened picture: which rectangle applies, the smart rectangle of
// the target's proportions, and the rectangles following the picture's quarter turns.
#pragma once

#include <cstdint>

#include "app/image_source.h"
#include "imaging/crop.h"

namespace velmora::app {

struct JobSnapshot;

// The rectangle named by the crop selector (all zeros for a selector outside 0 ... 2).
imaging::CropRect GetSelectedCropRect(const ImageSource& source);
// True when the selected rectangle is not exactly the whole picture.
bool IsCropEffective(const ImageSource& source);

// Asks the host for the file's picture size and keeps it in the record; the stored
// size stays when the file cannot be read.
void RefreshPictureSize(ImageSource& source);

// The picture as displayed, after its quarter turns.
int32_t DisplayedWidth(const ImageSource& source);
int32_t DisplayedHeight(const ImageSource& source);

// Recomputes the smart rectangle for the job's target size less the frame style's
// margins (the area the picture fills; the target as entered with masks): centred, or
// placed by attention when the job asks for it (the picture is then read small; the
// centred rectangle stays when it cannot be). Does nothing without a target or a
// picture size.
void ComputeSmartCrop(ImageSource& source, const JobSnapshot& job);
// The same for the job the records hold now (the window's own picture).
void ComputeSmartCrop(ImageSource& source);
// The same for a given target and placement (a SmartCropPlacement).
void ComputeSmartCropFor(ImageSource& source, int32_t targetWidth, int32_t targetHeight,
                         int32_t placement);
// The same with the records' placement.
void ComputeSmartCropFor(ImageSource& source, int32_t targetWidth, int32_t targetHeight);

// Quarter turns with the manual and smart rectangles carried along (the third
// rectangle stays as it is).
void TurnRight(ImageSource& source);
void TurnLeft(ImageSource& source);
void SetQuarterTurns(ImageSource& source, int32_t turns);

}  // namespace velmora::app
