// The PSD file-format module (read only): the merged picture of a document.
#pragma once

#include "plugins/formats/picture_codec/picture_module.h"

namespace velmora::formats::psd {

class PsdModule : public formats::picture_codec::PictureModule {
 public:
  const char* GetExtensions() override { return ".psd"; }
  const char* GetMoreExtensions() override { return ".psb"; }
  const char* GetDescription() override { return "PSD (layered image document)"; }

 protected:
  std::optional<formats::picture_codec::PictureFacts> Probe(std::span<const uint8_t> header) const override;
  bool Decode(std::span<const uint8_t> file, formats::picture_codec::Picture& picture) const override;
};

}  // namespace velmora::formats::psd
