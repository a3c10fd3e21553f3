// The BMP file-format module: reads every BMP variant we know and writes 8, 24 or
// 32 bits, as the last hand-over asked (24 until told otherwise).
#pragma once

#include <atomic>

#include "plugins/formats/picture_codec/picture_module.h"

namespace velmora::formats::bmp {

class BmpModule : public formats::picture_codec::PictureModule {
 public:
  const char* GetExtensions() override { return ".bmp"; }
  const char* GetMoreExtensions() override { return ".dib"; }
  const char* GetDescription() override { return "BMP (Windows Bitmap)"; }
  // The record is one int32, the bits per pixel: 8, 24 or 32. Other values are
  // ignored and the previous depth stays.
  int32_t SetWriteSettings(const void* record) override;

  int32_t bitsPerPixel() const { return bits_.load(); }

 protected:
  std::optional<formats::picture_codec::PictureFacts> Probe(std::span<const uint8_t> header) const override;
  bool Decode(std::span<const uint8_t> file, formats::picture_codec::Picture& picture) const override;
  bool CanEncode() const override { return true; }
  std::vector<uint8_t> Encode(const formats::picture_codec::Picture& picture) const override;

 private:
  std::atomic<int32_t> bits_{24};
};

}  // namespace velmora::formats::bmp
