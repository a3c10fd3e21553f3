// The program's only way to files: each service finds the module for the path's
// extension and drives it, filling gaps in what the module offers with the raster
// services. Pictures returned belong to the caller (free with FreeImage32).
#pragma once

#include <cstdint>
#include <string>

#include "host/abi/dib_image.h"
#include "host/abi/image_info.h"

namespace velmora::host {

// 0 ok, 1 failed (also when no module serves the extension). `info` is zeroed by the caller.
int32_t GetImageInfo(const std::string& path, ImageInfo* info);

// The whole picture, or null with *err = 1.
DibImage* ReadImage(const std::string& path, DibImage* target, int32_t* err);

// 0 written, non-zero failed (1 when no module serves the extension).
int32_t WriteImage(const std::string& path, DibImage* image);

// The picture fitted to width x height by `fitMode` (0 none, 1 inside, 2 exact, 3 inside
// never enlarging); fills `info`. Null with *err = 0 when the fit asks for nothing.
DibImage* ReadAtSize(const std::string& path, ImageInfo* info, int32_t width, int32_t height,
                     int32_t fitMode, int32_t* err);

// Fits a requested size to a picture's size (integer arithmetic, truncating).
void FitRequestedSize(const ImageInfo& info, int32_t& width, int32_t& height, int32_t& fitMode);

// Hands a settings record to the module serving `path`; its answer, or 0 when none.
int32_t SetWriteSettings(const std::string& path, const void* record);

// The format hand-overs, through fixed placeholder names that select the module.
void SetGifColours(int32_t colours);
void SetBmpBits(int32_t bits);
void SetPngSettings(int32_t colourMode, int32_t interlaced, int32_t fourth);
void SetJpegQuality(int32_t quality);
void SetWebpSettings(int32_t quality, int32_t lossless);
void SetAvifSettings(int32_t quality, int32_t speed);

}  // namespace velmora::host
