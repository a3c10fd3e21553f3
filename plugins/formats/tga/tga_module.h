// The TGA file-format module: reads types 1, 2, 3, 9, 10 and 11 and writes 32-bit
// run-length pictures with alpha. It takes no write settings.
#pragma once

#include "plugins/formats/picture_codec/picture_module.h"

namespace velmora::formats::tga {

class TgaModule : public formats::picture_codec::PictureModule {
 public:
  const char* GetExtensions() override { return ".tga"; }
  const char* GetDescription() override { return "TGA (Truevision Targa)"; }

 protected:
  std::optional<formats::picture_codec::PictureFacts> Probe(std::span<const uint8_t> header) const override;
  bool Decode(std::span<const uint8_t> file, formats::picture_codec::Picture& picture) const override;
  bool CanEncode() const override { return true; }
  std::vector<uint8_t> Encode(const formats::picture_codec::Picture& picture) const override;
};

}  // namespace velmora::formats::tga
