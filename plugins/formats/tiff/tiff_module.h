// The TIFF file-format module: reads the first page of anything libtiff decodes,
// alpha included. It writes nothing.
#pragma once

#include "plugins/formats/common/format_module.h"

namespace velmora::formats::tiff {

inline constexpr const char* kTiffExtensions = ".tif .tiff";
inline constexpr const char* kTiffDescription = "TIFF (Tagged Image File Format)";

class TiffModule final : public FormatModule {
 public:
  const char* GetExtensions() override { return kTiffExtensions; }
  const char* GetDescription() override { return kTiffDescription; }

  int32_t GetImageInfo(const char* path, ImageInfo* info) override;
  DibImage* ReadImage32(const char* path, DibImage* target, int32_t* err,
                        int32_t rgbOrder) override;
  int32_t CanRead32() override { return 1; }
};

}  // namespace velmora::formats::tiff
