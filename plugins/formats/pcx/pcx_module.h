// The PCX file-format module (read only).
#pragma once

#include "plugins/formats/picture_codec/picture_module.h"

namespace velmora::pcx {

class PcxModule : public codec::PictureModule {
 public:
  const char* GetExtensions() override { return ".pcx"; }
  const char* GetDescription() override { return "PCX (PC Paintbrush)"; }

 protected:
  std::optional<codec::PictureFacts> Probe(std::span<const uint8_t> header) const override;
  bool Decode(std::span<const uint8_t> file, codec::Picture& picture) const override;
};

}  // namespace velmora::pcx
