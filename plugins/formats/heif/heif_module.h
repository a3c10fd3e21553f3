// The HEIF file-format modules: HEIC and AVIF files read through libheif (the primary
// picture, upright, with its alpha, in sRGB), thumbnails from the file's own stored
// thumbnail when one covers the fitted size. AVIF is also written, with libheif's AV1
// encoder and the settings last handed over. Reasons for failing are printed on
// standard output, as the other readers do.
#pragma once

#include <cstdint>

#include "plugins/common/shared_write_settings.h"
#include "plugins/formats/common/format_module.h"
#include "plugins/formats/heif/avif_settings.h"

namespace velmora::formats::heif {

inline constexpr const char* kHeicExtensions = ".heic .heif";
inline constexpr const char* kHeicDescription = "HEIC (High Efficiency Image File Format)";
inline constexpr const char* kAvifExtensions = ".avif";
inline constexpr const char* kAvifDescription = "AVIF (AV1 Image File Format)";

class HeifModule : public FormatModule {
 public:
  int32_t GetImageInfo(const char* path, ImageInfo* info) override;
  DibImage* ReadImage32(const char* path, DibImage* target, int32_t* err,
                        int32_t rgbOrder) override;
  int32_t CanRead32() override { return 1; }

  DibImage* MakeThumbnail(const char* path, ImageInfo* info, int32_t* width, int32_t* height,
                          int32_t* fitMode, int32_t* err) override;
  int32_t CanMakeThumbnail() override { return 1; }

 protected:
  ~HeifModule() = default;
};

class HeicModule final : public HeifModule {
 public:
  const char* GetExtensions() override { return kHeicExtensions; }
  const char* GetDescription() override { return kHeicDescription; }
};

class AvifModule final : public HeifModule {
 public:
  const char* GetExtensions() override { return kAvifExtensions; }
  const char* GetDescription() override { return kAvifDescription; }

  int32_t WriteImage32(const char* path, const DibImage* image) override;
  int32_t CanWrite32() override { return 1; }

  // `record` points to two 32-bit words (see AvifWriteSettings); null changes nothing.
  int32_t SetWriteSettings(const void* record) override;
  AvifWriteSettings settings() const { return settings_.Get(); }

 private:
  plugin::SharedWriteSettings<AvifWriteSettings> settings_;
};

}  // namespace velmora::formats::heif
