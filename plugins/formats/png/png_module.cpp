/*
 * Gives the host PNG reading and writing. Image info and full 32-bit reads go through the shared
 * decoder helpers, and scaled reads decode into a block of the caller's size. Writes pass the
 * picture, with the settings last stored by SetWriteSettings, to WritePngFile.
 */
#include "plugins/formats/png/png_module.h"


#include "plugins/formats/common/colour_profile.h"
#include "plugins/formats/common/decoder_reads.h"
#include "plugins/formats/common/picture_blocks.h"
#include "plugins/formats/png/png_decoder.h"
#include "plugins/formats/png/png_encoder.h"
#include "plugins/rasterkit/area_resampler.h"
#include "plugins/rasterkit/interpolating_resampler.h"

namespace velmora::formats::png {

int32_t PngModule::GetImageInfo(const char* path, ImageInfo* info) {
  return DecoderImageInfo<PngDecoder>(path, info);
}

DibImage* PngModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                 int32_t rgbOrder) {
  return DecoderReadImage32<PngDecoder>(raster(), path, target, err, rgbOrder);
}

// The destination's own width and height choose the output size.
int32_t PngModule::ReadScaled32(const char* path, DibImage* destination) {
  RasterServices* services = raster();
  if (services == nullptr || destination == nullptr) return 1;
  PngDecoder decoder;
  if (!decoder.Open(path)) return 1;
  const int32_t width = decoder.width(), height = decoder.height();
  const int32_t wantedWidth = Width(destination), wantedHeight = Height(destination);
  // Rows can stream into the reducer only when it averages areas and accepts these sizes. The
  // picture must also not be interlaced, since its rows would arrive in passes, and must not be
  // turned by an eXIf orientation, which DecodeRows refuses.
  if (rasterkit::ScaleAveragesAreas(width, height, wantedWidth, wantedHeight) &&
      rasterkit::StreamingAreaReducer32::Handles(width, height, wantedWidth, wantedHeight) &&
      !decoder.interlaced() && decoder.orientation() == 1) {
    rasterkit::StreamingAreaReducer32 reducer(width, height, Pixels(destination), wantedWidth,
                                              wantedHeight);
    // A lambda without captures converts to the RowSink function pointer; the reducer travels as
    // the context.
    const auto addRow = [](void* context, const uint8_t* row) {
      static_cast<rasterkit::StreamingAreaReducer32*>(context)->AddRow(
          reinterpret_cast<const uint32_t*>(row));
    };
    if (!decoder.DecodeRows(PixelLayout::kBgra, addRow, &reducer)) return 1;
    // The profile applies to the reduced picture: the same colours for far less work.
    const std::vector<uint8_t>& icc = decoder.iccProfile();
    if (!icc.empty()) {
      // The destination's rows are packed here, wantedWidth * 4 bytes apart.
      ConvertBgraToSrgb(icc.data(), icc.size(), reinterpret_cast<uint8_t*>(Pixels(destination)),
                        wantedWidth, wantedHeight, ptrdiff_t{wantedWidth} * 4);
    }
    return 0;
  }
  // Otherwise the whole upright picture is decoded into a temporary 32-bit block, and the raster
  // services scale it into the destination.
  PictureHolder<DibImage> whole(*services, services->CreateImage32(width, height, nullptr), true);
  if (whole.get() == nullptr || !decoder.Decode(ViewOf(whole.get()), PixelLayout::kBgra)) return 1;
  services->ScaleInto(whole.get(), destination);
  return 0;
}

int32_t PngModule::WriteImage32(const char* path, const DibImage* image) {
  if (image == nullptr) return 1;
  return WritePngFile(path, *image, settings()) ? 0 : 1;
}

int32_t PngModule::SetWriteSettings(const void* record) {
  // Any record is accepted, and 0 is always returned.
  settings_.Take(record);
  return 0;
}

}  // namespace velmora::formats::png
