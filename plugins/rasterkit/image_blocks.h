// Making, sizing, copying and freeing the three picture blocks. Every size is checked
// against kMaxImagePixels before anything is allocated; an impossible size gives null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::rasterkit {

DibImage* NewImage32(int64_t width, int64_t height);
Image24* NewImage24(int64_t width, int64_t height);
MaskImage* NewMask(int64_t width, int64_t height);
void FreeBlock(void* block);

// Writes a fresh header for a picture of that size.
void InitHeader32(DibImage* image, int32_t width, int32_t height);
void InitHeader24(Image24* image, int32_t width, int32_t height);

// The target re-initialised to the size, or a new picture when there is no target.
// Null when the size is impossible (the target is then left untouched).
DibImage* PrepareTarget32(DibImage* target, int64_t width, int64_t height);
Image24* PrepareTarget24(Image24* target, int64_t width, int64_t height);

// Sizes of what follows the header; 0 for null or for a header of no valid size.
int64_t PixelCount(const DibImage* image);
size_t PixelBytes(const Image24* image);
size_t PixelBytes(const MaskImage* mask);
bool SameSize(const DibImage* first, const DibImage* second);

DibImage* CreateImage32(int32_t width, int32_t height, const void* pixels);
Image24* CreateImage24(int32_t width, int32_t height, const void* bytes);
MaskImage* CreateMask(int32_t width, int32_t height, const void* bytes);

int32_t SetMaskBytes(MaskImage* mask, const void* bytes);
int32_t SetPixels24(Image24* image, const void* bytes);
int32_t SetPixels32(DibImage* image, const void* pixels);
int32_t GetMaskBytes(const MaskImage* mask, void* buffer);
int32_t GetPixels24(const Image24* image, void* buffer);
int32_t GetPixels32(const DibImage* image, void* buffer);

Image24* CopyImage24(const Image24* image, Image24* target);
DibImage* CopyImage32(const DibImage* image, DibImage* target);
Image24* ToImage24(const DibImage* image);

}  // namespace velmora::rasterkit
