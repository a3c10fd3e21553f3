// The PSD file-format module (read only): the merged picture of a document.
#pragma once

#include "plugins/formats/picture_codec/picture_module.h"

namespace velmora::psd {

class PsdModule : public codec::PictureModule {
 public:
  const char* GetExtensions() override { return ".psd"; }
  const char* GetMoreExtensions() override { return ".psb"; }
  const char* GetDescription() override { return "PSD (layered image document)"; }

 protected:
  std::optional<codec::PictureFacts> Probe(std::span<const uint8_t> header) const override;
  bool Decode(std::span<const uint8_t> file, codec::Picture& picture) const override;
};

}  // namespace velmora::psd
