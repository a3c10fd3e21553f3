// The ModuleTable side shared by the format libraries that decode in our own code:
// file reading, the ImageInfo record, hand-over as DibImage or Image24, and writing
// through a temporary file. A format supplies its probe, its decoder and, if it
// writes, its encoder.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "plugins/common/module_defaults.h"
#include "plugins/formats/picture_codec/picture.h"

namespace velmora::formats::picture_codec {

// What a format learns from a file's header alone.
struct PictureFacts {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;  // 32 only when the picture carries alpha
};

// Probes look at no more than this many bytes from the start of a file.
inline constexpr size_t kProbeBytes = 64 * 1024;

class PictureModule : public plugin::ModuleDefaults {
 public:
  // The raster services every picture is made with; null until the host has them.
  void AttachRasterServices(RasterServices* raster) { raster_.store(raster); }
  RasterServices* raster() const { return raster_.load(); }

  int32_t GetImageInfo(const char* path, ImageInfo* info) override;
  Image24* ReadImage24(const char* path, Image24* target, int32_t* err, int32_t rgbOrder) override;
  DibImage* ReadImage32(const char* path, DibImage* target, int32_t* err,
                        int32_t rgbOrder) override;
  int32_t CanRead24() override { return 1; }
  int32_t CanRead32() override { return 1; }

  int32_t WriteImage24(const char* path, const Image24* image) override;
  int32_t WriteImage32(const char* path, const DibImage* image) override;
  int32_t CanWrite24() override { return CanEncode() ? 1 : 0; }
  int32_t CanWrite32() override { return CanEncode() ? 1 : 0; }

  // Reads a file into a picture (the path every read shares); false on any failure.
  bool ReadPicture(const char* path, Picture& picture) const;
  // Encodes a picture and puts it in place atomically; false on any failure, in
  // which case an existing file at `path` is left as it was.
  bool WritePicture(const char* path, const Picture& picture) const;

 protected:
  virtual std::optional<PictureFacts> Probe(std::span<const uint8_t> header) const = 0;
  virtual bool Decode(std::span<const uint8_t> file, Picture& picture) const = 0;
  virtual bool CanEncode() const { return false; }
  // The whole file's bytes; empty on failure.
  virtual std::vector<uint8_t> Encode(const Picture&) const { return {}; }

 private:
  std::atomic<RasterServices*> raster_{nullptr};
};

}  // namespace velmora::formats::picture_codec
