// The PCX file-format module (read only).
#pragma once

#include "plugins/formats/picture_codec/picture_module.h"

namespace velmora::formats::pcx {

// Supplies only the two read hooks, probe and decode, that PictureModule declares; no write
// support appears here.
class PcxModule : public formats::picture_codec::PictureModule {
 public:
  const char* GetExtensions() override { return ".pcx"; }
  const char* GetDescription() override { return "PCX (PC Paintbrush)"; }

 protected:
  // Works from the header bytes alone and returns no facts when they do not form a valid PCX
  // header.
  std::optional<formats::picture_codec::PictureFacts> Probe(std::span<const uint8_t> header) const override;
  bool Decode(std::span<const uint8_t> file, formats::picture_codec::Picture& picture) const override;
};

}  // namespace velmora::formats::pcx
