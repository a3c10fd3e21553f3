// The HEIF file-format modules: HEIC and AVIF files read through libheif (the primary
// picture, upright, with its alpha, in sRGB), thumbnails from the file's own stored
// thumbnail when one covers the fitted size. Read only. Reasons for failing are printed
// on standard output, as the other readers do.
#pragma once

#include <cstdint>

#include "plugins/formats/common/format_module.h"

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
};

}  // namespace velmora::formats::heif
