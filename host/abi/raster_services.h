// The 72-slot raster service table offered by the raster-service library (module
// kind 2). Slot order is the binary interface: never reorder, insert or remove.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora {

// Callbacks of the per-pixel and per-pair walks. Results are passed through or ignored
// as each operation says.
using PixelFn24 = int32_t (*)(uint8_t* pixel);
using PixelFn32 = int32_t (*)(uint32_t* pixel);
using PixelDataFn24 = int32_t (*)(uint8_t* pixel, void* data);
using PixelDataFn32 = int32_t (*)(uint32_t* pixel, void* data);
using PairFn24 = int32_t (*)(uint8_t* first, uint8_t* second);
using PairFn32 = int32_t (*)(uint32_t* first, uint32_t* second);
using PairDataFn24 = int32_t (*)(uint8_t* first, uint8_t* second, void* data);
using PairDataFn32 = int32_t (*)(uint32_t* first, uint32_t* second, void* data);

// Every slot is pure virtual and declared in the order of the numbered comments, 0 to 71, so the
// table's layout is exactly this declaration order. Each of the three block kinds has a Create
// slot (0 to 2) and a matching Free slot (3 to 5). Slots 56 to 63 take the callback types declared
// above; the WithData forms add a void* alongside the callback, matching its extra `data`
// parameter. Hosts reach the table through HostServiceTable slots 0 and 1.
class RasterServices {
 public:
  /* 0 */ virtual DibImage* CreateImage32(int32_t width, int32_t height, const void* pixels) = 0;
  /* 1 */ virtual Image24* CreateImage24(int32_t width, int32_t height, const void* bytes) = 0;
  /* 2 */ virtual MaskImage* CreateMask(int32_t width, int32_t height, const void* bytes) = 0;
  /* 3 */ virtual void FreeImage32(DibImage* image) = 0;
  /* 4 */ virtual void FreeImage24(Image24* image) = 0;
  /* 5 */ virtual void FreeMask(MaskImage* mask) = 0;
  /* 6 */ virtual DibImage* DibToImage32(const BitmapInfoHeader* header, const void* tableAndBits,
                                         DibImage* target, int32_t rgbOrder) = 0;
  /* 7 */ virtual Image24* DibToImage24(const BitmapInfoHeader* header, const void* tableAndBits,
                                        Image24* target, int32_t rgbOrder) = 0;
  /* 8 */ virtual void Resample24(uint8_t* destination, int32_t destinationWidth,
                                  int32_t destinationHeight, const uint8_t* source,
                                  int32_t sourceWidth, int32_t sourceHeight) = 0;
  /* 9 */ virtual void Resample32(uint32_t* destination, int32_t destinationWidth,
                                  int32_t destinationHeight, const uint32_t* source,
                                  int32_t sourceWidth, int32_t sourceHeight) = 0;
  /* 10 */ virtual void BlendRow(uint32_t* destination, const uint32_t* source, int32_t count) = 0;
  /* 11 */ virtual int32_t SetMaskBytes(MaskImage* mask, const void* bytes) = 0;
  /* 12 */ virtual int32_t SetPixels24(Image24* image, const void* bytes) = 0;
  /* 13 */ virtual int32_t SetPixels32(DibImage* image, const void* pixels) = 0;
  /* 14 */ virtual int32_t GetMaskBytes(const MaskImage* mask, void* buffer) = 0;
  /* 15 */ virtual int32_t GetPixels24(const Image24* image, void* buffer) = 0;
  /* 16 */ virtual int32_t GetPixels32(const DibImage* image, void* buffer) = 0;
  /* 17 */ virtual Image24* CopyImage24(const Image24* image, Image24* target) = 0;
  /* 18 */ virtual DibImage* CopyImage32(const DibImage* image, DibImage* target) = 0;
  /* 19 */ virtual Image24* ToImage24(const DibImage* image) = 0;
  /* 20 */ virtual Image24* ResizedCopy24(const Image24* image, int32_t width, int32_t height) = 0;
  /* 21 */ virtual DibImage* ResizedCopy32(const DibImage* image, int32_t width, int32_t height,
                                           DibImage* target) = 0;
  /* 22 */ virtual DibImage* GrowCanvas(const DibImage* image, int32_t border, int32_t mode,
                                        uint32_t colour) = 0;
  /* 23 */ virtual DibImage* CropCopy(const DibImage* image, int32_t x0, int32_t y0, int32_t x1,
                                      int32_t y1, DibImage* target) = 0;
  /* 24 */ virtual int32_t Blit(DibImage* destination, int32_t x, int32_t y, const DibImage* source,
                                int32_t blend) = 0;
  /* 25 */ virtual int32_t ForEachOverlap(DibImage* destination, int32_t x, int32_t y,
                                          DibImage* source, PairFn32 function) = 0;
  /* 26 */ virtual int32_t ForEachOverlapWithData(DibImage* destination, int32_t x, int32_t y,
                                                  DibImage* source, PairDataFn32 function,
                                                  void* data) = 0;
  /* 27 */ virtual void DrawMaskInColour(DibImage* image, int32_t x, int32_t y,
                                         const MaskImage* mask, uint32_t colour) = 0;
  /* 28 */ virtual void DrawIndexedMask(DibImage* image, int32_t x, int32_t y,
                                        const MaskImage* mask, const uint32_t* colours) = 0;
  /* 29 */ virtual void ResampleInto24(const Image24* image, Image24* destination) = 0;
  /* 30 */ virtual void ResampleInto(const DibImage* image, DibImage* destination) = 0;
  /* 31 */ virtual int32_t InterpolateInto(const DibImage* image, DibImage* destination) = 0;
  /* 32 */ virtual void ScaleInto(const DibImage* image, DibImage* destination) = 0;
  /* 33 */ virtual DibImage* HalveInto(const DibImage* image, DibImage* target) = 0;
  /* 34 */ virtual int32_t SwapRedBlue24(Image24* image) = 0;
  /* 35 */ virtual void SwapRedBlue32(DibImage* image) = 0;
  /* 36 */ virtual int32_t MirrorHorizontal(DibImage* image) = 0;
  /* 37 */ virtual int32_t FlipMaskRows(MaskImage* mask) = 0;
  /* 38 */ virtual int32_t FlipVertical(DibImage* image) = 0;
  /* 39 */ virtual void Rotate180(DibImage* image) = 0;
  /* 40 */ virtual void RotateClockwise(DibImage* image) = 0;
  /* 41 */ virtual void ReversePixels(DibImage* image) = 0;
  /* 42 */ virtual void RotateCounterClockwise(DibImage* image) = 0;
  /* 43 */ virtual int32_t BlendSameSize(DibImage* image, const DibImage* source) = 0;
  /* 44 */ virtual void FlattenOnColour(DibImage* image, uint32_t colour) = 0;
  /* 45 */ virtual void FlattenOnBlack(DibImage* image) = 0;
  /* 46 */ virtual void ClearImage24(Image24* image) = 0;
  /* 47 */ virtual void ClearImage32(DibImage* image) = 0;
  /* 48 */ virtual void FillImage24(Image24* image, uint32_t colour) = 0;
  /* 49 */ virtual void FillImage32(DibImage* image, uint32_t colour) = 0;
  /* 50 */ virtual void SetRedChannel(DibImage* image, int32_t value) = 0;
  /* 51 */ virtual void SetGreenChannel(DibImage* image, int32_t value) = 0;
  /* 52 */ virtual void SetBlueChannel(DibImage* image, int32_t value) = 0;
  /* 53 */ virtual void SetAlphaChannel(DibImage* image, int32_t value) = 0;
  /* 54 */ virtual void ToGreyAverage(DibImage* image) = 0;
  /* 55 */ virtual void ScaleBrightness(DibImage* image, float factor) = 0;
  /* 56 */ virtual int32_t ForEachPixel24(Image24* image, PixelFn24 function) = 0;
  /* 57 */ virtual int32_t ForEachPixel32(DibImage* image, PixelFn32 function) = 0;
  /* 58 */ virtual void ForEachPixel24WithData(Image24* image, PixelDataFn24 function,
                                               void* data) = 0;
  /* 59 */ virtual int32_t ForEachPixel32WithData(DibImage* image, PixelDataFn32 function,
                                                  void* data) = 0;
  /* 60 */ virtual int32_t ForEachPair24(Image24* image, Image24* other, PairFn24 function) = 0;
  /* 61 */ virtual int32_t ForEachPair32(DibImage* image, DibImage* other, PairFn32 function) = 0;
  /* 62 */ virtual int32_t ForEachPair24WithData(Image24* image, Image24* other,
                                                 PairDataFn24 function, void* data) = 0;
  /* 63 */ virtual int32_t ForEachPair32WithData(DibImage* image, DibImage* other,
                                                 PairDataFn32 function, void* data) = 0;
  /* 64 */ virtual void DrawLine(DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 uint32_t colour) = 0;
  /* 65 */ virtual int32_t FillSpan(DibImage* image, int32_t x0, int32_t x1, int32_t y,
                                    uint32_t colour) = 0;
  /* 66 */ virtual int32_t FillRect(DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                    uint32_t colour) = 0;
  /* 67 */ virtual DibImage* FillTriangle(DibImage* image, float x1, float y1, float x2, float y2,
                                          float x3, float y3, uint32_t colour) = 0;
  /* 68 */ virtual DibImage* PackedDibToImage32(const void* packedDib, DibImage* target) = 0;
  /* 69 */ virtual int32_t ExpandMask5Levels(MaskImage* mask) = 0;
  /* 70 */ virtual int32_t ExpandMask17Levels(MaskImage* mask) = 0;
  /* 71 */ virtual int32_t ExpandMask65Levels(MaskImage* mask) = 0;

 protected:
  // Being protected and non-virtual, the destructor cannot be called through a RasterServices
  // pointer from outside a derived class, and it adds no destructor entries to the virtual table,
  // so the 72 numbered slots stay its whole layout.
  ~RasterServices() = default;  // lives for the whole process; never deleted through the table
};

}  // namespace velmora
