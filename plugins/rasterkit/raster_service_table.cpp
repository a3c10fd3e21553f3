/*
 * Implements the host's raster service table by forwarding each method to the rasterkit free
 * function that does the work. One static table is created lazily and handed out as a
 * RasterServices pointer. Most methods forward their arguments unchanged. A few bind fixed
 * arguments: the four channel setters pick a bit shift for SetChannel, the three mask expanders
 * pick a level step, ReversePixels shares Rotate180, and Resample24 and Resample32 always average
 * areas.
 */
#include "plugins/rasterkit/raster_service_table.h"

#include "plugins/rasterkit/area_resampler.h"
#include "plugins/rasterkit/canvas.h"
#include "plugins/rasterkit/compositing.h"
#include "plugins/rasterkit/dib_conversion.h"
#include "plugins/rasterkit/drawing.h"
#include "plugins/rasterkit/image_blocks.h"
#include "plugins/rasterkit/interpolating_resampler.h"
#include "plugins/rasterkit/masks.h"
#include "plugins/rasterkit/pixel_operations.h"
#include "plugins/rasterkit/rasterkit.h"
#include "plugins/rasterkit/turns.h"

namespace velmora::rasterkit {

// A function-local static is built on the first call with thread-safe initialisation, and every
// call returns the same address for the life of the program.
RasterServices* Services() {
  static RasterServiceTable table;
  return &table;
}

using Table = RasterServiceTable;
namespace rk = velmora::rasterkit;

// The rk:: prefix is needed because, inside a member, an unqualified CreateImage32 would find this
// member itself rather than the namespace function.
DibImage* Table::CreateImage32(int32_t width, int32_t height, const void* pixels) {
  return rk::CreateImage32(width, height, pixels);
}
Image24* Table::CreateImage24(int32_t width, int32_t height, const void* bytes) {
  return rk::CreateImage24(width, height, bytes);
}
MaskImage* Table::CreateMask(int32_t width, int32_t height, const void* bytes) {
  return rk::CreateMask(width, height, bytes);
}
// All three picture kinds are released by the same FreeBlock.
void Table::FreeImage32(DibImage* image) { FreeBlock(image); }
void Table::FreeImage24(Image24* image) { FreeBlock(image); }
void Table::FreeMask(MaskImage* mask) { FreeBlock(mask); }
// rgbOrder and target go through unchanged; what each means is decided by the rasterkit function.
DibImage* Table::DibToImage32(const BitmapInfoHeader* header, const void* tableAndBits,
                              DibImage* target, int32_t rgbOrder) {
  return rk::DibToImage32(header, tableAndBits, target, rgbOrder);
}
Image24* Table::DibToImage24(const BitmapInfoHeader* header, const void* tableAndBits,
                             Image24* target, int32_t rgbOrder) {
  return rk::DibToImage24(header, tableAndBits, target, rgbOrder);
}
// These always use area averaging, whatever the ratio. Only ScaleInto switches to interpolation,
// for mild reductions and for enlargements.
void Table::Resample24(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                       const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight) {
  AreaResample24(destination, destinationWidth, destinationHeight, source, sourceWidth,
                 sourceHeight);
}
void Table::Resample32(uint32_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                       const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight) {
  AreaResample32(destination, destinationWidth, destinationHeight, source, sourceWidth,
                 sourceHeight);
}
void Table::BlendRow(uint32_t* destination, const uint32_t* source, int32_t count) {
  rk::BlendRow(destination, source, count);
}
// The Set and Get forwarders pass the caller's buffers straight through and return the rasterkit
// result unchanged.
int32_t Table::SetMaskBytes(MaskImage* mask, const void* bytes) {
  return rk::SetMaskBytes(mask, bytes);
}
int32_t Table::SetPixels24(Image24* image, const void* bytes) {
  return rk::SetPixels24(image, bytes);
}
int32_t Table::SetPixels32(DibImage* image, const void* pixels) {
  return rk::SetPixels32(image, pixels);
}
int32_t Table::GetMaskBytes(const MaskImage* mask, void* buffer) {
  return rk::GetMaskBytes(mask, buffer);
}
int32_t Table::GetPixels24(const Image24* image, void* buffer) {
  return rk::GetPixels24(image, buffer);
}
int32_t Table::GetPixels32(const DibImage* image, void* buffer) {
  return rk::GetPixels32(image, buffer);
}
Image24* Table::CopyImage24(const Image24* image, Image24* target) {
  return rk::CopyImage24(image, target);
}
DibImage* Table::CopyImage32(const DibImage* image, DibImage* target) {
  return rk::CopyImage32(image, target);
}
Image24* Table::ToImage24(const DibImage* image) { return rk::ToImage24(image); }
// ResizedCopy24 takes no target, unlike ResizedCopy32.
Image24* Table::ResizedCopy24(const Image24* image, int32_t width, int32_t height) {
  return rk::ResizedCopy24(image, width, height);
}
DibImage* Table::ResizedCopy32(const DibImage* image, int32_t width, int32_t height,
                               DibImage* target) {
  return rk::ResizedCopy32(image, width, height, target);
}
DibImage* Table::GrowCanvas(const DibImage* image, int32_t border, int32_t mode, uint32_t colour) {
  return rk::GrowCanvas(image, border, mode, colour);
}
DibImage* Table::CropCopy(const DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          DibImage* target) {
  return rk::CropCopy(image, x0, y0, x1, y1, target);
}
int32_t Table::Blit(DibImage* destination, int32_t x, int32_t y, const DibImage* source,
                    int32_t blend) {
  return rk::Blit(destination, x, y, source, blend);
}
int32_t Table::ForEachOverlap(DibImage* destination, int32_t x, int32_t y, DibImage* source,
                              PairFn32 function) {
  return rk::ForEachOverlap(destination, x, y, source, function);
}
int32_t Table::ForEachOverlapWithData(DibImage* destination, int32_t x, int32_t y, DibImage* source,
                                      PairDataFn32 function, void* data) {
  return rk::ForEachOverlapWithData(destination, x, y, source, function, data);
}
// DrawMaskInColour uses coverage as the colour's alpha, while DrawIndexedMask looks each non-zero
// byte up in colours.
void Table::DrawMaskInColour(DibImage* image, int32_t x, int32_t y, const MaskImage* mask,
                             uint32_t colour) {
  rk::DrawMaskInColour(image, x, y, mask, colour);
}
void Table::DrawIndexedMask(DibImage* image, int32_t x, int32_t y, const MaskImage* mask,
                            const uint32_t* colours) {
  rk::DrawIndexedMask(image, x, y, mask, colours);
}
void Table::ResampleInto24(const Image24* image, Image24* destination) {
  rk::ResampleInto24(image, destination);
}
void Table::ResampleInto(const DibImage* image, DibImage* destination) {
  rk::ResampleInto(image, destination);
}
// InterpolateInto returns 1 only for a missing picture and 0 otherwise. ScaleInto chooses between
// it and ResampleInto by size.
int32_t Table::InterpolateInto(const DibImage* image, DibImage* destination) {
  return rk::InterpolateInto(image, destination);
}
void Table::ScaleInto(const DibImage* image, DibImage* destination) {
  rk::ScaleInto(image, destination);
}
DibImage* Table::HalveInto(const DibImage* image, DibImage* target) {
  return rk::HalveInto(image, target);
}
// The 24-bit swap returns its pixel count (width × height, or 0 for no pixels); the 32-bit swap
// returns nothing.
int32_t Table::SwapRedBlue24(Image24* image) { return rk::SwapRedBlue24(image); }
void Table::SwapRedBlue32(DibImage* image) { rk::SwapRedBlue32(image); }
int32_t Table::MirrorHorizontal(DibImage* image) { return rk::MirrorHorizontal(image); }
// FlipMaskRows returns the mask's row count, or 0 when the mask has no bytes.
int32_t Table::FlipMaskRows(MaskImage* mask) { return rk::FlipMaskRows(mask); }
int32_t Table::FlipVertical(DibImage* image) { return rk::FlipVertical(image); }
void Table::Rotate180(DibImage* image) { rk::Rotate180(image); }
void Table::RotateClockwise(DibImage* image) { rk::RotateClockwise(image); }
// Reversing the order of every pixel in a row-major buffer is the same as turning the picture half
// a turn, so Rotate180 serves both.
void Table::ReversePixels(DibImage* image) { rk::Rotate180(image); }
void Table::RotateCounterClockwise(DibImage* image) { rk::RotateCounterClockwise(image); }
int32_t Table::BlendSameSize(DibImage* image, const DibImage* source) {
  return rk::BlendSameSize(image, source);
}
void Table::FlattenOnColour(DibImage* image, uint32_t colour) {
  rk::FlattenOnColour(image, colour);
}
void Table::FlattenOnBlack(DibImage* image) { rk::FlattenOnBlack(image); }
// ClearImage24 zeroes every byte, whereas ClearImage32 fills with opaque black 0xff000000.
void Table::ClearImage24(Image24* image) { rk::ClearImage24(image); }
void Table::ClearImage32(DibImage* image) { rk::ClearImage32(image); }
void Table::FillImage24(Image24* image, uint32_t colour) { rk::FillImage24(image, colour); }
void Table::FillImage32(DibImage* image, uint32_t colour) { rk::FillImage32(image, colour); }
// The shifts follow the 32-bit layout: red 16, green 8, blue 0, alpha 24. Only the low byte of
// value is used.
void Table::SetRedChannel(DibImage* image, int32_t value) { SetChannel(image, 16, value); }
void Table::SetGreenChannel(DibImage* image, int32_t value) { SetChannel(image, 8, value); }
void Table::SetBlueChannel(DibImage* image, int32_t value) { SetChannel(image, 0, value); }
void Table::SetAlphaChannel(DibImage* image, int32_t value) { SetChannel(image, 24, value); }
void Table::ToGreyAverage(DibImage* image) { rk::ToGreyAverage(image); }
// Scales the three colour bytes through a 256-entry table clamped to 0-255, leaving alpha
// untouched.
void Table::ScaleBrightness(DibImage* image, float factor) { rk::ScaleBrightness(image, factor); }
// ForEachPixel24 returns the number of calls and ForEachPixel32 the last callback result; both
// give 0 for a null function.
int32_t Table::ForEachPixel24(Image24* image, PixelFn24 function) {
  return rk::ForEachPixel24(image, function);
}
int32_t Table::ForEachPixel32(DibImage* image, PixelFn32 function) {
  return rk::ForEachPixel32(image, function);
}
void Table::ForEachPixel24WithData(Image24* image, PixelDataFn24 function, void* data) {
  rk::ForEachPixel24WithData(image, function, data);
}
int32_t Table::ForEachPixel32WithData(DibImage* image, PixelDataFn32 function, void* data) {
  return rk::ForEachPixel32WithData(image, function, data);
}
// The pair walks return 1 when both pictures share a size, and 0 on a mismatch or a null function.
int32_t Table::ForEachPair24(Image24* image, Image24* other, PairFn24 function) {
  return rk::ForEachPair24(image, other, function);
}
int32_t Table::ForEachPair32(DibImage* image, DibImage* other, PairFn32 function) {
  return rk::ForEachPair32(image, other, function);
}
int32_t Table::ForEachPair24WithData(Image24* image, Image24* other, PairDataFn24 function,
                                     void* data) {
  return rk::ForEachPair24WithData(image, other, function, data);
}
int32_t Table::ForEachPair32WithData(DibImage* image, DibImage* other, PairDataFn32 function,
                                     void* data) {
  return rk::ForEachPair32WithData(image, other, function, data);
}
// The drawing forwarders pass coordinates and colour unchanged and return whatever the rasterkit
// functions return.
void Table::DrawLine(DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     uint32_t colour) {
  rk::DrawLine(image, x0, y0, x1, y1, colour);
}
int32_t Table::FillSpan(DibImage* image, int32_t x0, int32_t x1, int32_t y, uint32_t colour) {
  return rk::FillSpan(image, x0, x1, y, colour);
}
int32_t Table::FillRect(DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        uint32_t colour) {
  return rk::FillRect(image, x0, y0, x1, y1, colour);
}
DibImage* Table::FillTriangle(DibImage* image, float x1, float y1, float x2, float y2, float x3,
                              float y3, uint32_t colour) {
  return rk::FillTriangle(image, x1, y1, x2, y2, x3, y3, colour);
}
DibImage* Table::PackedDibToImage32(const void* packedDib, DibImage* target) {
  return rk::PackedDibToImage32(packedDib, target);
}
// Coverage c becomes c × step − 1. Five levels (0-4) map to 0, 63, 127, 191 and 255; seventeen
// levels use step 16 and sixty-five use step 4, both ending at 255.
int32_t Table::ExpandMask5Levels(MaskImage* mask) { return ExpandMaskLevels(mask, 64); }
int32_t Table::ExpandMask17Levels(MaskImage* mask) { return ExpandMaskLevels(mask, 16); }
int32_t Table::ExpandMask65Levels(MaskImage* mask) { return ExpandMaskLevels(mask, 4); }

}  // namespace velmora::rasterkit
