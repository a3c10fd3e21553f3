// The VideoReader of the AVI module: opens a video file through FFmpeg's libraries,
// reports its size, length and frame rate, and delivers any frame by index.
//
// A request seeks to the nearest key frame at or before the frame's time and decodes
// forward; a request a little after the frame decoded last continues without seeking,
// and the last delivered frame is kept, so asking for it again costs nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/abi/raster_services.h"
#include "host/abi/video_reader.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace velmora::formats::avi {

struct ReaderOptions {
  // Pictures larger than this are refused before anything is decoded (the fuzzer lowers
  // it); 0 means the process's cap.
  int64_t pixelLimit = 0;
  // Decoding threads; 0 lets the decoder choose one per core. One by default: a frame
  // far in is reached through a chain of pictures that each need the one before, which
  // a second thread shortens little while every thread adds its own buffers, and
  // thumbnails are usually made several at a time.
  int threads = 1;
  // Reasons for failing go to standard output, as the other readers' do.
  bool printReasons = true;
};

class FfmpegVideoReader final : public VideoReader {
 public:
  explicit FfmpegVideoReader(RasterServices* raster, ReaderOptions options = {});
  ~FfmpegVideoReader() override;
  FfmpegVideoReader(const FfmpegVideoReader&) = delete;
  FfmpegVideoReader& operator=(const FfmpegVideoReader&) = delete;

  void ResetFrameCache() override;
  void ReleaseFrames() override;
  int32_t Open(const char* path) override;
  int32_t IsOpen() override { return open_ ? 1 : 0; }
  void Close() override;
  int32_t GetWidth() override { return width_; }
  int32_t GetHeight() override { return height_; }
  int32_t GetBitsPerPixel() override { return 24; }
  int32_t GetFrameCount() override { return frameCount_; }
  // The frame delivered last; past the real end, the last picture's own index.
  int32_t GetCurrentFrame() override { return currentFrame_; }
  double GetFrameRate() override { return frameRate_; }
  Image24* GetFrame24(int32_t index, Image24* target, int32_t* err, int32_t rgbOrder) override;
  DibImage* GetFrame32(int32_t index, DibImage* target, int32_t* err, int32_t rgbOrder) override;
  DibImage* GetKeyFrame32(int32_t index, DibImage* target, int32_t* err, int32_t* shown) override;

  // Why the last Open or frame request failed; empty after a success.
  const std::string& reason() const { return reason_; }
  // Pictures the decoder has produced and seeks made since Open, for tests that check
  // that sequential and repeated requests do not start over.
  int64_t framesDecoded() const { return framesDecoded_; }
  int64_t seeks() const { return seeks_; }

 private:
  // The top-down B,G,R,A pixels of frame index, decoding as needed; null on failure.
  const uint8_t* FramePixels(int32_t index);
  // Brings frame index (or, past the end, the last picture) into frame_; false with the
  // reason when there is none.
  bool ReachFrame(int32_t index);
  // Brings the key frame at or before frame index into frame_, decoded alone.
  bool ReachKeyFrame(int32_t index);
  // The picture in frame_ converted into a 32-bit picture (target, or a new one).
  DibImage* ConvertInto32(DibImage* target);
  bool SeekTo(int32_t index);
  // Decodes forward to the first picture whose index reaches `index`. Sets `overshot`
  // when the first picture after a seek already lies beyond it.
  bool DecodeTo(int32_t index, bool afterSeek, bool& overshot);
  // Next picture from the decoder into frame_; false at the end or on an error.
  bool NextPicture();
  // The frame index a time stamp of the stream falls on, and that of the picture in frame_.
  int64_t IndexOf(int64_t pts) const;
  int64_t IndexOfPicture() const;
  // Converts frame_ to top-down B,G,R,A rows `stride` bytes apart at `out`, or into
  // pixels_ when `out` is null.
  bool ConvertPicture(uint8_t* out = nullptr, int stride = 0);
  bool Fail(std::string reason);

  RasterServices* raster_;
  ReaderOptions options_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;     // the picture decoded last
  AVFrame* incoming_ = nullptr;  // receives the next one
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int stream_ = -1;
  bool open_ = false;
  bool flushing_ = false;       // every packet read; the decoder is giving up what it holds
  bool drained_ = false;        // and it holds nothing more
  bool keyFramesOnly_ = false;  // the decoder passes over every other picture
  int32_t reachedIndex_ = -1;   // the index of the picture in frame_ as ReachFrame left it
  int64_t decodedIndex_ = -1;
  int64_t wanted_ = -1;  // the frame being decoded towards, -1 between requests  // index of the
                         // picture in frame_, -1 for none
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t frameCount_ = 0;
  int32_t currentFrame_ = -1;
  double frameRate_ = 0.0;
  int rateNum_ = 30;  // the frame rate as the stream states it
  int rateDen_ = 1;
  int64_t startTime_ = 0;
  int64_t framesDecoded_ = 0;
  int64_t seeks_ = 0;
  // The converted frame delivered last.
  std::unique_ptr<uint8_t[]> pixels_;
  int32_t pixelsIndex_ = -1;
  struct FramePool;
  std::unique_ptr<FramePool> framePool_;  // the decoder's picture buffers
  std::string reason_;
};

}  // namespace velmora::formats::avi
