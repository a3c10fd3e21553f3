#include "plugins/avi/ffmpeg_video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}


#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "host/abi/dib_header.h"
#include "plugins/common/large_pages.h"

namespace velmora::formats::avi {

namespace {

// Requests up to this many frames after the one decoded last decode forward rather
// than seek: decoding a second of video is cheaper than going back to a key frame.
constexpr int64_t kNearFrames = 48;
// A stream that states no usable rate is reported at the rate video modules report
// without one.
constexpr AVRational kFallbackRate{30, 1};
// Only the demuxers of the containers this module serves, and none that read other
// files by reference (playlists, concatenation lists, picture sequences).
constexpr const char kFormats[] = "avi,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
// Enough to find the streams of any ordinary file without reading far into a large one.
constexpr const char kProbeBytes[] = "5000000";
constexpr const char kAnalyseMicroseconds[] = "5000000";

// The libraries' own messages are kept rather than printed: the last error joins the
// reason the reader gives when it fails.
thread_local std::string lastLibraryMessage;

void KeepLibraryMessage(void*, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char line[256];
  std::vsnprintf(line, sizeof line, format, arguments);
  size_t length = std::strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
  lastLibraryMessage.assign(line, length);
}

void QuietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(KeepLibraryMessage); });
}

std::string LibraryError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

bool ValidRate(AVRational rate) { return rate.num > 0 && rate.den > 0; }

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

int64_t SaturatingSub(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) {
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return difference;
}

bool IsFullRangeFormat(int format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return false;
  }
}

// The decoder's pictures in memory of their own, in 2 MiB pages where the system offers
// them. Reaching a frame a few seconds in decodes dozens of full-size pictures into a
// dozen or so buffers; filled 4 KiB at a time, each page's first touch is a fault that
// costs more than decoding into it. Smaller pictures keep the decoder's own buffers.
constexpr size_t kLargeFrameBytes = size_t{1} << 20;
// What the decoder's own buffers add after each plane, for vector reads past the end.
constexpr size_t kFramePadding = 16 + 64;

void UnmapFrameBuffer(void* length, uint8_t* data) {
  plugin::UnmapLargePages(data, reinterpret_cast<size_t>(length));
}

AVBufferRef* MapFrameBuffer(void*, size_t size) {
  size_t length = 0;
  auto* block = static_cast<uint8_t*>(plugin::MapLargePages(size, &length));
  if (block == nullptr) return nullptr;
  AVBufferRef* buffer =
      av_buffer_create(block, size, UnmapFrameBuffer, reinterpret_cast<void*>(length), 0);
  if (buffer == nullptr) plugin::UnmapLargePages(block, length);
  return buffer;
}

}  // namespace

// One pool of equal buffers, renewed when the pictures' size changes; the decoder's
// threads ask for buffers at the same time.
struct FfmpegVideoReader::FramePool {
  std::mutex lock;
  AVBufferPool* pool = nullptr;
  size_t size = 0;

  ~FramePool() { av_buffer_pool_uninit(&pool); }

  AVBufferRef* Get(size_t bytes) {
    const std::lock_guard<std::mutex> hold(lock);
    if (pool == nullptr || size != bytes) {
      av_buffer_pool_uninit(&pool);  // buffers still in use go when they are released
      pool = av_buffer_pool_init2(bytes, nullptr, MapFrameBuffer, nullptr);
      size = pool != nullptr ? bytes : 0;
    }
    return pool != nullptr ? av_buffer_pool_get(pool) : nullptr;
  }

  // The decoder's get_buffer2: the planes laid out as its own buffers lay them out, in
  // one buffer from the pool.
  static int GetBuffer(AVCodecContext* codec, AVFrame* frame, int flags) {
    auto* self = static_cast<FramePool*>(codec->opaque);
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(format);
    if (self == nullptr || codec->codec_type != AVMEDIA_TYPE_VIDEO || described == nullptr ||
        (described->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL)) != 0 ||
        !(codec->codec->capabilities & AV_CODEC_CAP_DR1) || frame->width <= 0 ||
        frame->height <= 0) {
      return avcodec_default_get_buffer2(codec, frame, flags);
    }
    int width = frame->width, height = frame->height;
    int alignment[AV_NUM_DATA_POINTERS];
    avcodec_align_dimensions2(codec, &width, &height, alignment);
    // Widened until every plane's rows keep the decoder's alignment.
    int linesizes[4] = {};
    bool aligned = false;
    for (int attempt = 0; attempt < 16 && !aligned; ++attempt) {
      if (av_image_fill_linesizes(linesizes, format, width) < 0) {
        return avcodec_default_get_buffer2(codec, frame, flags);
      }
      width += width & ~(width - 1);
      aligned = true;
      for (int i = 0; i < 4; ++i) aligned = aligned && linesizes[i] % alignment[i] == 0;
    }
    uint8_t* planes[4] = {};
    const int bytes =
        aligned ? av_image_fill_pointers(planes, format, height, nullptr, linesizes) : -1;
    if (bytes < 0 || static_cast<size_t>(bytes) + kFramePadding < kLargeFrameBytes) {
      return avcodec_default_get_buffer2(codec, frame, flags);
    }
    AVBufferRef* buffer = self->Get(static_cast<size_t>(bytes) + kFramePadding);
    if (buffer == nullptr) return AVERROR(ENOMEM);
    av_image_fill_pointers(planes, format, height, buffer->data, linesizes);
    frame->buf[0] = buffer;
    for (int i = 0; i < 4; ++i) {
      frame->data[i] = planes[i];
      frame->linesize[i] = linesizes[i];
    }
    frame->extended_data = frame->data;
    return 0;
  }
};

FfmpegVideoReader::FfmpegVideoReader(RasterServices* raster, ReaderOptions options)
    : raster_(raster), options_(options) {}

FfmpegVideoReader::~FfmpegVideoReader() { Close(); }

void FfmpegVideoReader::ResetFrameCache() { pixelsIndex_ = -1; }

void FfmpegVideoReader::ReleaseFrames() {
  pixels_.reset();
  pixelsIndex_ = -1;
}

void FfmpegVideoReader::Close() {
  ReleaseFrames();
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  av_frame_free(&frame_);
  av_frame_free(&incoming_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
  stream_ = -1;
  open_ = false;
  flushing_ = drained_ = false;
  decodedIndex_ = -1;
  reachedIndex_ = -1;
  width_ = height_ = frameCount_ = 0;
  currentFrame_ = -1;
  frameRate_ = 0.0;
  rateNum_ = kFallbackRate.num;
  rateDen_ = kFallbackRate.den;
  startTime_ = 0;
}

bool FfmpegVideoReader::Fail(std::string reason) {
  if (!lastLibraryMessage.empty()) reason += " (" + lastLibraryMessage + ")";
  lastLibraryMessage.clear();
  reason_ = std::move(reason);
  if (options_.printReasons) {
    std::fputs((reason_ + "\n").c_str(), stdout);
    std::fflush(stdout);
  }
  return false;
}

int32_t FfmpegVideoReader::Open(const char* path) {
  Close();
  reason_.clear();
  framesDecoded_ = seeks_ = 0;
  if (path == nullptr || *path == '\0') return Fail("No video file named."), 0;
  QuietLibraries();
  lastLibraryMessage.clear();
  const int64_t limit =
      options_.pixelLimit > 0 ? std::min(options_.pixelLimit, MaxImagePixels()) : MaxImagePixels();

  AVDictionary* settings = nullptr;
  av_dict_set(&settings, "protocol_whitelist", "file", 0);
  av_dict_set(&settings, "format_whitelist", kFormats, 0);
  av_dict_set(&settings, "probesize", kProbeBytes, 0);
  av_dict_set(&settings, "analyzeduration", kAnalyseMicroseconds, 0);
  // A local file, whatever the path looks like: "file:" keeps a name with a colon from
  // being read as a protocol.
  const std::string url = std::string("file:") + path;
  int result = avformat_open_input(&format_, url.c_str(), nullptr, &settings);
  av_dict_free(&settings);
  if (result < 0) return Fail("Unable to open video: " + LibraryError(result) + "."), 0;
  result = avformat_find_stream_info(format_, nullptr);
  if (result < 0) {
    Fail("Unable to read the video's streams: " + LibraryError(result) + ".");
    Close();
    return 0;
  }

  // The best video stream; a cover picture stored as a stream is no video.
  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream_ >= 0 && (format_->streams[stream_]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
    stream_ = -1;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      const AVStream* candidate = format_->streams[i];
      if (candidate->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
          !(candidate->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        stream_ = static_cast<int>(i);
        break;
      }
    }
  }
  if (stream_ < 0) {
    Fail("The file holds no video stream.");
    Close();
    return 0;
  }
  AVStream* stream = format_->streams[stream_];
  const AVCodecParameters* parameters = stream->codecpar;
  const int64_t width = parameters->width;
  const int64_t height = parameters->height;
  if (width <= 0 || height <= 0 || width > kMaxImagePixels || height > kMaxImagePixels ||
      width * height > limit) {
    Fail("Video size out of range.");
    Close();
    return 0;
  }
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (decoder == nullptr) {
    Fail(std::string("No decoder for the video's codec ") + avcodec_get_name(parameters->codec_id) +
         ".");
    Close();
    return 0;
  }
  codec_ = avcodec_alloc_context3(decoder);
  if (codec_ == nullptr || avcodec_parameters_to_context(codec_, parameters) < 0) {
    Fail("Unable to set up the video decoder.");
    Close();
    return 0;
  }
  codec_->thread_count = options_.threads;
  codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  // A stream whose pictures grow later is held to the same cap, with room for the
  // coded size's alignment (an H.264 160 x 120 picture is coded as 160 x 128).
  codec_->max_pixels = limit + 64 * (width + height) + 64 * 64;
  codec_->pkt_timebase = stream->time_base;
  if (!framePool_) framePool_ = std::make_unique<FramePool>();
  codec_->opaque = framePool_.get();
  codec_->get_buffer2 = FramePool::GetBuffer;
  result = avcodec_open2(codec_, decoder, nullptr);
  if (result < 0) {
    Fail("Unable to open the video decoder: " + LibraryError(result) + ".");
    Close();
    return 0;
  }
  frame_ = av_frame_alloc();
  incoming_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (frame_ == nullptr || incoming_ == nullptr || packet_ == nullptr) {
    Fail("Out of memory.");
    Close();
    return 0;
  }

  const AVRational rate = ValidRate(stream->avg_frame_rate) ? stream->avg_frame_rate
                          : ValidRate(stream->r_frame_rate) ? stream->r_frame_rate
                                                            : kFallbackRate;
  rateNum_ = rate.num;
  rateDen_ = rate.den;
  frameRate_ = av_q2d(rate);
  startTime_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

  // The count the container states, else the duration at the frame rate.
  double count = 0.0;
  if (stream->nb_frames > 0) {
    count = static_cast<double>(stream->nb_frames);
  } else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    count = static_cast<double>(stream->duration) * av_q2d(stream->time_base) * frameRate_;
  } else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
    count = static_cast<double>(format_->duration) / AV_TIME_BASE * frameRate_;
  }
  count = std::round(count);
  frameCount_ = count < 1.0                                   ? 1
                : count > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                              : static_cast<int32_t>(count);
  width_ = static_cast<int32_t>(width);
  height_ = static_cast<int32_t>(height);
  open_ = true;
  return 1;
}

int64_t FfmpegVideoReader::IndexOf(int64_t pts) const {
  const AVRational timeBase = format_->streams[stream_]->time_base;
  return av_rescale_q(SaturatingSub(pts, startTime_), timeBase, AVRational{rateDen_, rateNum_});
}

int64_t FfmpegVideoReader::IndexOfPicture() const {
  int64_t pts = frame_->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) pts = frame_->pts;
  if (pts == AV_NOPTS_VALUE) return decodedIndex_ + 1;
  return IndexOf(pts);
}

bool FfmpegVideoReader::NextPicture() {
  for (;;) {
    int result = avcodec_receive_frame(codec_, incoming_);
    if (result == 0) {
      av_frame_unref(frame_);
      av_frame_move_ref(frame_, incoming_);
      ++framesDecoded_;
      return true;
    }
    if (result == AVERROR_EOF) {
      drained_ = true;
      return false;
    }
    if (result != AVERROR(EAGAIN) || flushing_) {
      drained_ = true;
      return false;
    }
    result = av_read_frame(format_, packet_);
    if (result < 0) {
      // The end (or a read error): the decoder gives up what it still holds.
      flushing_ = true;
      avcodec_send_packet(codec_, nullptr);
      continue;
    }
    if (packet_->stream_index == stream_) {
      // On the way to a frame, pictures no other picture refers to and that show
      // before it need not be decoded at all.
      bool passOver = false;
      if (wanted_ >= 0 && packet_->pts != AV_NOPTS_VALUE) {
        passOver = IndexOf(packet_->pts) < wanted_ - 1;
      }
      codec_->skip_frame = keyFramesOnly_ ? AVDISCARD_NONKEY
                           : passOver     ? AVDISCARD_NONREF
                                          : AVDISCARD_DEFAULT;
      // A packet the decoder refuses is passed over; the next key frame recovers.
      avcodec_send_packet(codec_, packet_);
    }
    av_packet_unref(packet_);
  }
}

bool FfmpegVideoReader::SeekTo(int32_t index) {
  const AVRational timeBase = format_->streams[stream_]->time_base;
  const int64_t target =
      SaturatingAdd(startTime_, av_rescale_q(index, AVRational{rateDen_, rateNum_}, timeBase));
  ++seeks_;
  int result = av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD);
  if (result < 0 && target != startTime_) {
    result = av_seek_frame(format_, stream_, startTime_, AVSEEK_FLAG_BACKWARD);
  }
  if (result < 0) return Fail("Unable to seek in the video: " + LibraryError(result) + ".");
  avcodec_flush_buffers(codec_);
  flushing_ = drained_ = false;
  decodedIndex_ = -1;
  return true;
}

bool FfmpegVideoReader::DecodeTo(int32_t index, bool afterSeek, bool& overshot) {
  overshot = false;
  bool first = afterSeek;
  wanted_ = index;
  bool reached = false;
  while (NextPicture()) {
    decodedIndex_ = IndexOfPicture();
    if (decodedIndex_ >= index) {
      overshot = first && decodedIndex_ > index;
      reached = !overshot;
      break;
    }
    first = false;
  }
  wanted_ = -1;
  return reached;
}

bool FfmpegVideoReader::ConvertPicture(uint8_t* out, int stride) {
  const int width = frame_->width;
  const int height = frame_->height;
  if (width <= 0 || height <= 0 || frame_->data[0] == nullptr) {
    return Fail("The decoder gave an empty picture.");
  }
  // A picture whose size changed mid-stream is scaled to the size the file stated.
  scaler_ = sws_getCachedContext(scaler_, width, height, static_cast<AVPixelFormat>(frame_->format),
                                 width_, height_, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr,
                                 nullptr);
  if (scaler_ == nullptr) return Fail("Unable to convert the video's pictures.");
  // The picture's own matrix and range (sws_getCoefficients falls back to BT.601 when
  // the stream states none); the JPEG-style formats are full range by definition.
  const bool fullRange =
      frame_->color_range == AVCOL_RANGE_JPEG || IsFullRangeFormat(frame_->format);
  sws_setColorspaceDetails(scaler_, sws_getCoefficients(frame_->colorspace), fullRange ? 1 : 0,
                           sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  if (out == nullptr) {
    if (!pixels_) {
      pixels_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width_) * height_ * 4]);
      if (!pixels_) return Fail("Out of memory.");
    }
    out = pixels_.get();
    stride = width_ * 4;
  }
  uint8_t* planes[4] = {out, nullptr, nullptr, nullptr};
  const int strides[4] = {stride, 0, 0, 0};
  if (sws_scale(scaler_, frame_->data, frame_->linesize, 0, height, planes, strides) <= 0) {
    return Fail("Unable to convert the video's pictures.");
  }
  return true;
}

bool FfmpegVideoReader::ReachFrame(int32_t index) {
  if (index < 0) return Fail("No frame at a negative index.");
  reason_.clear();
  lastLibraryMessage.clear();
  bool reached = decodedIndex_ == index;
  if (!reached) {
    bool overshot = false;
    if (decodedIndex_ >= 0 && !drained_ && index > decodedIndex_ &&
        index - decodedIndex_ <= kNearFrames) {
      reached = DecodeTo(index, false, overshot);
    } else if (SeekTo(index)) {
      reached = DecodeTo(index, true, overshot);
      // The seek landed past the frame (an index that misplaces it): from the start.
      if (overshot && SeekTo(0)) reached = DecodeTo(index, false, overshot);
    }
  }
  // Past the real end (a stated count is only an estimate) the last picture stands in.
  if (!reached && (decodedIndex_ < 0 || frame_->data[0] == nullptr)) {
    if (reason_.empty()) Fail("No picture could be decoded from the video.");
    return false;
  }
  // A stand-in is reported as the frame it is, so that a caller can tell.
  reachedIndex_ = reached ? index : static_cast<int32_t>(std::max<int64_t>(decodedIndex_, 0));
  return true;
}

bool FfmpegVideoReader::ReachKeyFrame(int32_t index) {
  if (index < 0) return Fail("No frame at a negative index.");
  reason_.clear();
  lastLibraryMessage.clear();
  if (!SeekTo(index)) return false;
  // Only key frames are decoded: the first picture after the seek is the one wanted, and
  // the pictures read behind it are not worth decoding.
  keyFramesOnly_ = true;
  const bool decoded = NextPicture();
  keyFramesOnly_ = false;
  if (!decoded) {
    if (reason_.empty()) Fail("No picture could be decoded from the video.");
    decodedIndex_ = -1;
    return false;
  }
  // The pictures after it were passed over: continuing from here needs a seek.
  drained_ = true;
  decodedIndex_ = std::clamp<int64_t>(IndexOfPicture(), 0, std::numeric_limits<int32_t>::max());
  reachedIndex_ = static_cast<int32_t>(decodedIndex_);
  return true;
}

const uint8_t* FfmpegVideoReader::FramePixels(int32_t index) {
  if (index < 0) return Fail("No frame at a negative index."), nullptr;
  if (pixels_ && pixelsIndex_ == index) return pixels_.get();
  if (!ReachFrame(index)) return nullptr;
  pixelsIndex_ = -1;
  if (!ConvertPicture()) return nullptr;
  pixelsIndex_ = index;
  currentFrame_ = reachedIndex_;
  return pixels_.get();
}

DibImage* FfmpegVideoReader::ConvertInto32(DibImage* target) {
  // Converted straight into the picture and turned bottom-up there: a second
  // full-size buffer costs more in fresh memory than the conversion itself.
  DibImage* picture = target != nullptr ? target : raster_->CreateImage32(width_, height_, nullptr);
  if (picture == nullptr) return nullptr;
  uint8_t* out = reinterpret_cast<uint8_t*>(Pixels(picture));
  if (!ConvertPicture(out, width_ * 4)) {
    if (target == nullptr) raster_->FreeImage32(picture);
    return nullptr;
  }
  FillHeader(picture->header, width_, height_, 32, int64_t{width_} * 4);
  const size_t rowBytes = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> spare(rowBytes);
  for (int32_t y = 0; y < height_ / 2; ++y) {
    uint8_t* top = out + static_cast<size_t>(y) * rowBytes;
    uint8_t* bottom = out + static_cast<size_t>(height_ - 1 - y) * rowBytes;
    std::memcpy(spare.data(), top, rowBytes);
    std::memcpy(top, bottom, rowBytes);
    std::memcpy(bottom, spare.data(), rowBytes);
  }
  currentFrame_ = reachedIndex_;
  return picture;
}

DibImage* FfmpegVideoReader::GetKeyFrame32(int32_t index, DibImage* target, int32_t* err,
                                           int32_t* shown) {
  if (err != nullptr) *err = 1;
  if (!open_ || (target == nullptr && raster_ == nullptr)) return nullptr;
  if (!ReachKeyFrame(index)) return nullptr;
  DibImage* picture = ConvertInto32(target);
  if (picture == nullptr) return nullptr;
  if (shown != nullptr) *shown = reachedIndex_;
  if (err != nullptr) *err = 0;
  return picture;
}

DibImage* FfmpegVideoReader::GetFrame32(int32_t index, DibImage* target, int32_t* err,
                                        int32_t rgbOrder) {
  if (err != nullptr) *err = 1;
  if (!open_ || (target == nullptr && raster_ == nullptr)) return nullptr;
  const size_t rowBytes = static_cast<size_t>(width_) * 4;
  if (rgbOrder == 0 && !(pixels_ && pixelsIndex_ == index)) {
    if (!ReachFrame(index)) return nullptr;
    DibImage* picture = ConvertInto32(target);
    if (picture != nullptr && err != nullptr) *err = 0;
    return picture;
  }
  const uint8_t* pixels = FramePixels(index);
  if (pixels == nullptr) return nullptr;
  DibImage* picture = target != nullptr ? target : raster_->CreateImage32(width_, height_, nullptr);
  if (picture == nullptr) return nullptr;
  FillHeader(picture->header, width_, height_, 32, int64_t{width_} * 4);
  uint8_t* out = reinterpret_cast<uint8_t*>(Pixels(picture));
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* from = pixels + static_cast<size_t>(y) * rowBytes;
    uint8_t* row = out + static_cast<size_t>(height_ - 1 - y) * rowBytes;
    if (rgbOrder == 0) {
      std::memcpy(row, from, rowBytes);
      continue;
    }
    for (int32_t x = 0; x < width_; ++x) {
      row[4 * x] = from[4 * x + 2];
      row[4 * x + 1] = from[4 * x + 1];
      row[4 * x + 2] = from[4 * x];
      row[4 * x + 3] = from[4 * x + 3];
    }
  }
  if (err != nullptr) *err = 0;
  return picture;
}

Image24* FfmpegVideoReader::GetFrame24(int32_t index, Image24* target, int32_t* err,
                                       int32_t rgbOrder) {
  if (err != nullptr) *err = 1;
  if (!open_ || (target == nullptr && raster_ == nullptr)) return nullptr;
  const uint8_t* pixels = FramePixels(index);
  if (pixels == nullptr) return nullptr;
  Image24* picture = target != nullptr ? target : raster_->CreateImage24(width_, height_, nullptr);
  if (picture == nullptr) return nullptr;
  const int64_t rowBytes = Row24Bytes(width_);
  FillHeader(picture->header, width_, height_, 24, rowBytes);
  const int first = rgbOrder == 0 ? 0 : 2;  // where blue (or red) sits in B,G,R,A
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* from = pixels + static_cast<size_t>(y) * width_ * 4;
    uint8_t* row = Bytes(picture) + static_cast<size_t>(height_ - 1 - y) * rowBytes;
    for (int32_t x = 0; x < width_; ++x) {
      row[3 * x] = from[4 * x + first];
      row[3 * x + 1] = from[4 * x + 1];
      row[3 * x + 2] = from[4 * x + 2 - first];
    }
    std::memset(row + 3 * static_cast<size_t>(width_), 0, rowBytes - 3 * int64_t{width_});
  }
  if (err != nullptr) *err = 0;
  return picture;
}

}  // namespace velmora::formats::avi
