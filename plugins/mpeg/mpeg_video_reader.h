// The VideoReader of the MPEG module: opens a video file, reports its size, length
// and frame rate, and delivers any frame by index as a picture.
#pragma once

#include <cstdint>
#include <vector>

#include "host/abi/raster_services.h"
#include "host/abi/video_reader.h"
#include "plugins/mpeg/colour_conversion.h"
#include "plugins/mpeg/frame_locator.h"
#include "plugins/mpeg/frame_store.h"
#include "plugins/mpeg/video_decoder.h"

namespace velmora::formats::mpeg {

class MpegVideoReader final : public VideoReader {
 public:
  // Pictures are made through raster; pixelLimit caps the coded picture size a file
  // may ask for (the fuzzer lowers it to keep runs quick).
  explicit MpegVideoReader(RasterServices* raster, int64_t pixelLimit = kMaxImagePixels);

  void ResetFrameCache() override;
  void ReleaseFrames() override;
  int32_t Open(const char* path) override;
  int32_t IsOpen() override { return open_ ? 1 : 0; }
  void Close() override;
  int32_t GetWidth() override { return width_; }
  int32_t GetHeight() override { return height_; }
  int32_t GetBitsPerPixel() override { return 24; }
  int32_t GetFrameCount() override { return frameCount_; }
  int32_t GetCurrentFrame() override { return currentFrame_; }
  double GetFrameRate() override { return frameRate_; }
  Image24* GetFrame24(int32_t index, Image24* target, int32_t* err, int32_t rgbOrder) override;
  DibImage* GetFrame32(int32_t index, DibImage* target, int32_t* err, int32_t rgbOrder) override;
  DibImage* GetKeyFrame32(int32_t index, DibImage* target, int32_t* err, int32_t* shown) override;

  // Frames reconstructed since Open (B frames passed over unread do not count).
  int64_t framesDecoded() const { return framesDecoded_; }
  const FrameStore& store() const { return store_; }

 private:
  // Fills a slot with frame index (decoding as needed) and returns its planes, or null
  // when memory runs out.
  const uint8_t* FramePlanes(int32_t index);
  // Decodes (or finds among the frames the decoder holds) the frame with this index;
  // the frame to show, or null when the stream offers none.
  FrameBuffer* BringDecoderTo(int32_t index);
  // The I picture that starts the group holding frame index, its index in `shown`.
  const uint8_t* KeyFramePlanes(int32_t index, int32_t& shown);
  // Converts a frame into a slot of the store; the slot, or -1 when memory runs out.
  int StoreFrame(int32_t index, FrameBuffer& frame);
  void PackPicture32(const uint8_t* planes, DibImage* picture, int32_t rgbOrder);
  bool DecodeForward(int64_t number, int maxFrames);

  RasterServices* raster_;
  int64_t pixelLimit_;
  VideoDecoder decoder_;
  FrameLocator locator_;
  FrameStore store_;
  ColourConverter converter_;
  bool open_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t frameCount_ = 0;
  int32_t currentFrame_ = -1;
  double frameRate_ = 0.0;
  int64_t bytesPerFrame_ = 0;
  int64_t framesDecoded_ = 0;
};

}  // namespace velmora::formats::mpeg
