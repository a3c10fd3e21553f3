/*
 * Reads a WebP file's bytes, from a path or from memory, and Parse checks them through the
 * bitstream features and the demuxer, keeping the size, alpha, animation, frame count, colour
 * profile and EXIF orientation. Open or OpenBytes must succeed before Decode, which reads only
 * those kept fields and bytes_. DecodeStored writes blue-first 4-byte pixels bottom-up, from a
 * still (scaled down if asked) or from an animation's first frame, applies the profile and swaps
 * to red-first on request. Decode turns that result through a stored-size buffer when the
 * orientation is not upright.
 */
#include "plugins/formats/webp/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/abi/dib_image.h"
#include "plugins/formats/common/colour_profile.h"
#include "plugins/formats/common/exif_orientation_block.h"
#include "plugins/formats/picture_codec/file_bytes.h"

namespace velmora::formats::webp {
namespace {

// Deleters let unique_ptr free the demuxer and the animation decoder on every return path.
struct DemuxFree {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimDecoderFree {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The decoder writes blue first; a caller asking for red first gets the bytes swapped.
void SwapRedAndBlue(const RasterView& raster) {
  // Each row starts at its stride; only the first width * 4 bytes of a row are touched, so padding
  // stays as it was.
  for (int32_t y = 0; y < raster.height; ++y) {
    uint8_t* p = raster.bits + y * raster.stride;
    for (int32_t x = 0; x < raster.width; ++x, p += 4) std::swap(p[0], p[2]);
  }
}

}  // namespace

bool WebpDecoder::Open(const char* path) {
  if (path == nullptr) return false;
  std::optional<std::vector<uint8_t>> bytes = formats::picture_codec::ReadFileBytes(path);
  if (!bytes) return false;
  // The bytes are kept, because every later decode reads from bytes_ rather than from the file.
  bytes_ = std::move(*bytes);
  return Parse();
}

bool WebpDecoder::OpenBytes(const uint8_t* data, size_t size) {
  if (data == nullptr) return false;
  bytes_.assign(data, data + size);
  return Parse();
}

bool WebpDecoder::Parse() {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes_.data(), bytes_.size(), &features) != VP8_STATUS_OK) return false;
  width_ = features.width;
  height_ = features.height;
  hasAlpha_ = features.has_alpha != 0;
  animated_ = features.has_animation != 0;
  // Zero or negative sizes fail here, as do sizes beyond the allowed pixel limit.
  if (width_ <= 0 || height_ <= 0 || !IsAllowedImageSize(width_, height_)) return false;

  // The demuxer walks every chunk, so a file cut short or with broken chunks fails here.
  const WebPData data{bytes_.data(), bytes_.size()};
  const std::unique_ptr<WebPDemuxer, DemuxFree> demux(WebPDemux(&data));
  if (demux == nullptr) return false;
  // The demuxer's canvas must agree with the features' size; a disagreement fails the whole open.
  if (static_cast<int64_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)) != width_ ||
      static_cast<int64_t>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT)) != height_) {
    return false;
  }
  const uint32_t frames = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
  // The count must fit in int32_t, and a file with no frames is refused.
  if (frames < 1 || frames > 0x7fffffff) return false;
  frameCount_ = static_cast<int32_t>(frames);

  // Cleared first so that a second Parse on the same decoder never keeps the previous file's
  // profile.
  icc_.clear();
  if ((WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) != 0) {
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk) != 0) {
      icc_.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    }
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  // Upright unless an EXIF chunk says otherwise.
  orientation_ = 1;
  if ((WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG) != 0) {
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk) != 0) {
      orientation_ =
          NormaliseOrientation(ReadExifBlockOrientation(chunk.chunk.bytes, chunk.chunk.size));
    }
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  return true;
}

bool WebpDecoder::CanDecodeAt(int32_t width, int32_t height) const {
  // The asked size is the size as seen, so for side-swapping orientations it is turned back to the
  // stored size: 300x400 asked checks a stored 400x300.
  return SwapsSides(orientation_) ? CanDecodeStoredAt(height, width)
                                  : CanDecodeStoredAt(width, height);
}

bool WebpDecoder::Decode(const RasterView& raster, PixelLayout layout) const {
  // An upright picture is decoded straight into the caller's raster, with no copy.
  if (orientation_ == 1) return DecodeStored(raster, layout);
  if (raster.bits == nullptr || raster.pixelBytes != 4) return false;
  // Decoded as stored, then turned into place.
  const bool swap = SwapsSides(orientation_);
  RasterView stored;
  stored.width = swap ? raster.height : raster.width;
  stored.height = swap ? raster.width : raster.height;
  stored.stride = int64_t{4} * stored.width;
  std::vector<uint8_t> buffer(static_cast<size_t>(stored.stride) * stored.height);
  stored.bits = buffer.data();
  if (!DecodeStored(stored, layout)) return false;
  const OrientedRowWriter writer(raster, orientation_);
  // DecodeStored leaves the picture bottom-up, so picture row y sits at buffer row height - 1 - y:
  // with height 3, row 0 comes from buffer row 2.
  for (int32_t y = 0; y < stored.height; ++y)
    writer.PutRow(y, stored.bits + (stored.height - 1 - int64_t{y}) * stored.stride);
  return true;
}

bool WebpDecoder::CanDecodeStoredAt(int32_t width, int32_t height) const {
  // The full size is always accepted; smaller sizes are accepted only for stills, because only
  // DecodeStill scales and DecodeFirstFrame needs the exact canvas.
  if (width == width_ && height == height_) return true;
  return !animated_ && width > 0 && height > 0 && width <= width_ && height <= height_;
}

bool WebpDecoder::DecodeStored(const RasterView& raster, PixelLayout layout) const {
  if (bytes_.empty() || raster.bits == nullptr || raster.pixelBytes != 4 ||
      PixelBytes(layout) != 4 || !CanDecodeStoredAt(raster.width, raster.height)) {
    return false;
  }
  const bool decoded = animated_ ? DecodeFirstFrame(raster) : DecodeStill(raster);
  if (!decoded) return false;
  if (!icc_.empty()) {
    // A profile that cannot be used leaves the colours as stored, as for a file without one.
    ConvertBgraToSrgb(icc_.data(), icc_.size(), raster.bits, raster.width, raster.height,
                      static_cast<ptrdiff_t>(raster.stride));
  }
  // The swap comes after the profile conversion, which expects blue-first pixels.
  if (RedFirst(layout)) SwapRedAndBlue(raster);
  return true;
}

bool WebpDecoder::DecodeStill(const RasterView& raster) const {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) return false;
  // Scaling is asked for only when the raster is smaller than the picture.
  if (raster.width != width_ || raster.height != height_) {
    config.options.use_scaling = 1;
    config.options.scaled_width = raster.width;
    config.options.scaled_height = raster.height;
  }
  // The loop filter of lossy pictures runs beside the decoding of the next rows.
  config.options.use_threads = 1;
  // The raster's first stored row is the picture's bottom row.
  config.options.flip = 1;
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = raster.bits;
  config.output.u.RGBA.stride = static_cast<int>(raster.stride);
  config.output.u.RGBA.size =
      static_cast<size_t>(raster.stride) * static_cast<size_t>(raster.height);
  const VP8StatusCode status = WebPDecode(bytes_.data(), bytes_.size(), &config);
  WebPFreeDecBuffer(&config.output);
  return status == VP8_STATUS_OK;
}

bool WebpDecoder::DecodeFirstFrame(const RasterView& raster) const {
  WebPAnimDecoderOptions options;
  if (WebPAnimDecoderOptionsInit(&options) == 0) return false;
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  const WebPData data{bytes_.data(), bytes_.size()};
  const std::unique_ptr<WebPAnimDecoder, AnimDecoderFree> decoder(
      WebPAnimDecoderNew(&data, &options));
  if (decoder == nullptr) return false;
  WebPAnimInfo info;
  // Animations are never scaled, so the canvas must match the raster exactly.
  if (WebPAnimDecoderGetInfo(decoder.get(), &info) == 0 ||
      static_cast<int64_t>(info.canvas_width) != raster.width ||
      static_cast<int64_t>(info.canvas_height) != raster.height) {
    return false;
  }
  uint8_t* canvas = nullptr;
  int timestamp = 0;
  // Only the first frame is taken; the canvas belongs to the decoder and is copied out before the
  // decoder is deleted on return.
  if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0 || canvas == nullptr) {
    return false;
  }
  // The canvas is top-down and tightly packed; the raster is stored bottom-up.
  const size_t rowBytes = static_cast<size_t>(raster.width) * 4;
  for (int32_t y = 0; y < raster.height; ++y) {
    std::memcpy(raster.bits + (raster.height - 1 - int64_t{y}) * raster.stride,
                canvas + static_cast<size_t>(y) * rowBytes, rowBytes);
  }
  return true;
}

}  // namespace velmora::formats::webp
