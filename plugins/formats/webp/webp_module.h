// The WebP file-format module: reads still and animated files (the first frame is the
// picture, the information tells the frame count), makes thumbnails decoded at their
// size, and writes lossy or lossless files with the settings last handed over.
#pragma once

#include "plugins/common/shared_write_settings.h"
#include "plugins/formats/common/format_module.h"
#include "plugins/formats/webp/webp_settings.h"

namespace velmora::formats::webp {

inline constexpr const char* kWebpExtensions = ".webp";
inline constexpr const char* kWebpDescription = "WebP";

class WebpModule final : public FormatModule {
 public:
  const char* GetExtensions() override { return kWebpExtensions; }
  const char* GetDescription() override { return kWebpDescription; }

  int32_t GetImageInfo(const char* path, ImageInfo* info) override;
  DibImage* ReadImage32(const char* path, DibImage* target, int32_t* err,
                        int32_t rgbOrder) override;
  int32_t CanRead32() override { return 1; }

  DibImage* MakeThumbnail(const char* path, ImageInfo* info, int32_t* width, int32_t* height,
                          int32_t* fitMode, int32_t* err) override;
  int32_t CanMakeThumbnail() override { return 1; }

  int32_t WriteImage32(const char* path, const DibImage* image) override;
  int32_t CanWrite32() override { return 1; }

  // `record` points to two 32-bit words (see WebpWriteSettings); null changes nothing.
  int32_t SetWriteSettings(const void* record) override;
  WebpWriteSettings settings() const { return settings_.Get(); }

 private:
  plugin::SharedWriteSettings<WebpWriteSettings> settings_;
};

}  // namespace velmora::formats::webp
