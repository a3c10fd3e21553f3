// The PNG file-format module: reads every PNG with its transparency, and writes an
// 8-bit palette, colour or colour with alpha, interlaced when asked.
#pragma once

#include "plugins/common/shared_write_settings.h"
#include "plugins/formats/common/format_module.h"
#include "plugins/formats/png/png_settings.h"

namespace velmora::formats::png {

class PngModule final : public FormatModule {
 public:
  const char* GetExtensions() override { return ".png"; }
  const char* GetDescription() override { return "PNG (Portable Network Graphics)"; }

  int32_t GetImageInfo(const char* path, ImageInfo* info) override;
  DibImage* ReadImage32(const char* path, DibImage* target, int32_t* err,
                        int32_t rgbOrder) override;
  int32_t CanRead32() override { return 1; }
  // A picture at the destination's size, with the host's own resampling; a large
  // picture reduced by area averaging is read row by row and never held whole.
  int32_t ReadScaled32(const char* path, DibImage* destination) override;
  int32_t CanReadScaled32() override { return 1; }

  int32_t WriteImage32(const char* path, const DibImage* image) override;
  int32_t CanWrite32() override { return 1; }

  // `record` points to four 32-bit words (see PngWriteSettings); null changes nothing.
  int32_t SetWriteSettings(const void* record) override;
  PngWriteSettings settings() const { return settings_.Get(); }

 private:
  plugin::SharedWriteSettings<PngWriteSettings> settings_;
};

}  // namespace velmora::formats::png
