// The 72-slot raster service table: each slot hands its arguments to the operation that
// does the work.
#pragma once

#include "host/abi/raster_services.h"

namespace velmora::rasterkit {

// Each override must keep the parameter types and order that RasterServices fixes for its slot,
// because callers reach these bodies only through that interface. The final keyword means a call
// through a RasterServices pointer that holds this table always lands here.
class RasterServiceTable final : public RasterServices {
 public:
  // The creators take a width, a height and an untyped pointer to the starting contents, so the
  // layout of that buffer is whatever the image kind being made expects. Each Free below takes one
  // image kind, so the parameter types tie every image to the Free of its own kind.
  DibImage* CreateImage32(int32_t width, int32_t height, const void* pixels) override;
  Image24* CreateImage24(int32_t width, int32_t height, const void* bytes) override;
  MaskImage* CreateMask(int32_t width, int32_t height, const void* bytes) override;
  void FreeImage32(DibImage* image) override;
  void FreeImage24(Image24* image) override;
  void FreeMask(MaskImage* mask) override;
  // Both converters take the header, one pointer to the colour table and bits together, an
  // optional target of the output kind, and an integer rgbOrder flag.
  DibImage* DibToImage32(const BitmapInfoHeader* header, const void* tableAndBits, DibImage* target,
                         int32_t rgbOrder) override;
  Image24* DibToImage24(const BitmapInfoHeader* header, const void* tableAndBits, Image24* target,
                        int32_t rgbOrder) override;
  // Both resamplers take raw pixel buffers with the sizes passed beside them and no buffer
  // lengths. The four dimensions are therefore the only bound on how far each buffer is read or
  // written.
  void Resample24(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                  const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight) override;
  void Resample32(uint32_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                  const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight) override;
  void BlendRow(uint32_t* destination, const uint32_t* source, int32_t count) override;
  // The Set and Get slots move contents in or out through untyped buffers and return an int32_t.
  // No buffer size is passed, so only the image's own dimensions bound the copy.
  int32_t SetMaskBytes(MaskImage* mask, const void* bytes) override;
  int32_t SetPixels24(Image24* image, const void* bytes) override;
  int32_t SetPixels32(DibImage* image, const void* pixels) override;
  int32_t GetMaskBytes(const MaskImage* mask, void* buffer) override;
  int32_t GetPixels24(const Image24* image, void* buffer) override;
  int32_t GetPixels32(const DibImage* image, void* buffer) override;
  Image24* CopyImage24(const Image24* image, Image24* target) override;
  DibImage* CopyImage32(const DibImage* image, DibImage* target) override;
  Image24* ToImage24(const DibImage* image) override;
  Image24* ResizedCopy24(const Image24* image, int32_t width, int32_t height) override;
  DibImage* ResizedCopy32(const DibImage* image, int32_t width, int32_t height,
                          DibImage* target) override;
  DibImage* GrowCanvas(const DibImage* image, int32_t border, int32_t mode,
                       uint32_t colour) override;
  DibImage* CropCopy(const DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     DibImage* target) override;
  int32_t Blit(DibImage* destination, int32_t x, int32_t y, const DibImage* source,
               int32_t blend) override;
  // Both overlap walkers take a non-const source and a callback. The WithData form adds a void
  // pointer for the caller's own state.
  int32_t ForEachOverlap(DibImage* destination, int32_t x, int32_t y, DibImage* source,
                         PairFn32 function) override;
  int32_t ForEachOverlapWithData(DibImage* destination, int32_t x, int32_t y, DibImage* source,
                                 PairDataFn32 function, void* data) override;
  void DrawMaskInColour(DibImage* image, int32_t x, int32_t y, const MaskImage* mask,
                        uint32_t colour) override;
  void DrawIndexedMask(DibImage* image, int32_t x, int32_t y, const MaskImage* mask,
                       const uint32_t* colours) override;
  void ResampleInto24(const Image24* image, Image24* destination) override;
  void ResampleInto(const DibImage* image, DibImage* destination) override;
  int32_t InterpolateInto(const DibImage* image, DibImage* destination) override;
  void ScaleInto(const DibImage* image, DibImage* destination) override;
  DibImage* HalveInto(const DibImage* image, DibImage* target) override;
  int32_t SwapRedBlue24(Image24* image) override;
  void SwapRedBlue32(DibImage* image) override;
  // These slots share their names and signatures with the turns operations, which work inside the
  // picture's own block. In those operations, MirrorHorizontal and FlipVertical return the pixel
  // count, and the quarter turns swap width and height.
  int32_t MirrorHorizontal(DibImage* image) override;
  int32_t FlipMaskRows(MaskImage* mask) override;
  int32_t FlipVertical(DibImage* image) override;
  void Rotate180(DibImage* image) override;
  void RotateClockwise(DibImage* image) override;
  void ReversePixels(DibImage* image) override;
  void RotateCounterClockwise(DibImage* image) override;
  int32_t BlendSameSize(DibImage* image, const DibImage* source) override;
  void FlattenOnColour(DibImage* image, uint32_t colour) override;
  void FlattenOnBlack(DibImage* image) override;
  void ClearImage24(Image24* image) override;
  void ClearImage32(DibImage* image) override;
  void FillImage24(Image24* image, uint32_t colour) override;
  void FillImage32(DibImage* image, uint32_t colour) override;
  void SetRedChannel(DibImage* image, int32_t value) override;
  void SetGreenChannel(DibImage* image, int32_t value) override;
  void SetBlueChannel(DibImage* image, int32_t value) override;
  void SetAlphaChannel(DibImage* image, int32_t value) override;
  void ToGreyAverage(DibImage* image) override;
  void ScaleBrightness(DibImage* image, float factor) override;
  // The per-pixel and per-pair walkers come in plain and WithData forms. Among them, only
  // ForEachPixel24WithData returns void.
  int32_t ForEachPixel24(Image24* image, PixelFn24 function) override;
  int32_t ForEachPixel32(DibImage* image, PixelFn32 function) override;
  void ForEachPixel24WithData(Image24* image, PixelDataFn24 function, void* data) override;
  int32_t ForEachPixel32WithData(DibImage* image, PixelDataFn32 function, void* data) override;
  int32_t ForEachPair24(Image24* image, Image24* other, PairFn24 function) override;
  int32_t ForEachPair32(DibImage* image, DibImage* other, PairFn32 function) override;
  int32_t ForEachPair24WithData(Image24* image, Image24* other, PairDataFn24 function,
                                void* data) override;
  int32_t ForEachPair32WithData(DibImage* image, DibImage* other, PairDataFn32 function,
                                void* data) override;
  // Every drawing slot takes integer coordinates except FillTriangle, which takes its three
  // vertices as floats and returns a DibImage pointer.
  void DrawLine(DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                uint32_t colour) override;
  int32_t FillSpan(DibImage* image, int32_t x0, int32_t x1, int32_t y, uint32_t colour) override;
  int32_t FillRect(DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   uint32_t colour) override;
  DibImage* FillTriangle(DibImage* image, float x1, float y1, float x2, float y2, float x3,
                         float y3, uint32_t colour) override;
  DibImage* PackedDibToImage32(const void* packedDib, DibImage* target) override;
  // The three mask expanders share one signature, taking the mask alone and returning an int32_t,
  // and differ in name only by their level count.
  int32_t ExpandMask5Levels(MaskImage* mask) override;
  int32_t ExpandMask17Levels(MaskImage* mask) override;
  int32_t ExpandMask65Levels(MaskImage* mask) override;
};

}  // namespace velmora::rasterkit
