// The JPEG file-format module: reads baseline, progressive, greyscale and CMYK files
// upright (by their Exif orientation), makes thumbnails by DCT scaling, and writes with
// the quality last handed over.
#pragma once

#include <atomic>
#include <cstdint>

#include "plugins/formats/common/format_module.h"

namespace velmora::formats::jpeg {

inline constexpr int32_t kDefaultQuality = 95;

class JpegModule final : public FormatModule {
 public:
  const char* GetExtensions() override { return ".jpg .jpeg"; }
  const char* GetMoreExtensions() override { return ".jpe .jfif"; }
  const char* GetDescription() override { return "JPEG (Joint Photographic Experts Group)"; }

  int32_t GetImageInfo(const char* path, ImageInfo* info) override;
  Image24* ReadImage24(const char* path, Image24* target, int32_t* err, int32_t rgbOrder) override;
  DibImage* ReadImage32(const char* path, DibImage* target, int32_t* err,
                        int32_t rgbOrder) override;
  int32_t CanRead24() override { return 1; }
  int32_t CanRead32() override { return 1; }

  DibImage* MakeThumbnail(const char* path, ImageInfo* info, int32_t* width, int32_t* height,
                          int32_t* fitMode, int32_t* err) override;
  int32_t CanMakeThumbnail() override { return 1; }

  int32_t WriteImage24(const char* path, const Image24* image) override;
  int32_t WriteImage32(const char* path, const DibImage* image) override;
  int32_t CanWrite24() override { return 1; }
  int32_t CanWrite32() override { return 1; }

  // The quality arrives in the pointer's place. It is kept as given; writes clamp it.
  int32_t SetWriteSettings(const void* record) override;
  int32_t quality() const { return quality_.load(); }

 private:
  std::atomic<int32_t> quality_{kDefaultQuality};
};

}  // namespace velmora::formats::jpeg
