/*
 * Opens an MPEG video, counts its frames from its first and last picture numbers, and serves any
 * frame by index as a bottom-up 24- or 32-bit picture. A request first looks in the frame store.
 * On a miss, BringDecoderTo takes a frame the decoder still holds, or decodes forward from the
 * last delivered frame when it is close, or seeks through the locator near a byte estimate and
 * decodes forward from there. The frame is converted into three planes in a store slot. The Get
 * methods pack those planes into the caller's picture or into one made through the raster
 * services. Open must succeed before any Get returns a picture.
 */
#include "plugins/mpeg/mpeg_video_reader.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/abi/dib_header.h"

namespace velmora::formats::mpeg {

namespace {

// Requests this close to the frame delivered last decode forward rather than seek.
constexpr int32_t kNearFrames = 10;
// Cap on the pictures decoded while stepping forward from the last delivered frame, before a seek
// is tried instead.
constexpr int kMaxForwardFrames = 20;
// After a seek: enough for the longest groups of pictures streams use.
constexpr int kMaxFramesAfterSeek = 4096;
// A stream whose frame-rate code names no rate is reported at the old fixed rate.
constexpr double kFallbackFrameRate = 30.0;

}  // namespace

MpegVideoReader::MpegVideoReader(RasterServices* raster, int64_t pixelLimit)
    : raster_(raster), pixelLimit_(pixelLimit) {}

void MpegVideoReader::ResetFrameCache() { store_.Reset(); }

void MpegVideoReader::ReleaseFrames() { store_.Release(); }

// Leaves the reader as a fresh one: closed, with zero size and count, frame -1 and an empty frame
// store.
void MpegVideoReader::Close() {
  ReleaseFrames();
  decoder_.Close();
  open_ = false;
  width_ = height_ = frameCount_ = 0;
  currentFrame_ = -1;
  frameRate_ = 0.0;
}

int32_t MpegVideoReader::Open(const char* path) {
  // Closing first means a failed Open leaves the reader closed, with nothing kept from an earlier
  // file.
  Close();
  if (path == nullptr || decoder_.Open(path, pixelLimit_) != Status::kOk) return 0;
  const SequenceState& sequence = decoder_.sequence();
  width_ = sequence.width;
  height_ = sequence.height;
  frameRate_ = sequence.FrameRate() > 0 ? sequence.FrameRate() : kFallbackFrameRate;
  // The locator is pointed at the decoder's input and sequence, which FindLastNumber and FindStart
  // below search.
  locator_.Reset(&decoder_.input(), decoder_.kind(), sequence);
  // Every number from the first to the last is a frame. A stream whose end shows no
  // numbered picture still offers its first frame.
  int64_t last = 0;
  int64_t count = 1;
  // Example: first number 5 and last number 104 give 100 frames. A last number below the first
  // keeps the count at 1.
  if (locator_.FindLastNumber(last) && last >= decoder_.firstNumber()) {
    count = last - decoder_.firstNumber() + 1;
  }
  // Clamped to the int32 range the interface reports. The count is at least 1 here, so the
  // division below never divides by zero.
  frameCount_ = static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
  // Average bytes per frame, at least 1, which turns an index into a byte estimate for seeking: a
  // 10,000,000-byte file of 250 frames gives 40,000.
  bytesPerFrame_ = std::max<int64_t>(1, decoder_.input().size() / frameCount_);
  framesDecoded_ = 0;
  currentFrame_ = -1;
  open_ = true;
  return 1;
}

// Decodes pictures until the one numbered number is reconstructed, returning true with it as the
// decoder's current frame. It returns false on a decode error, after maxFrames pictures, or once
// the target can no longer appear.
bool MpegVideoReader::DecodeForward(int64_t number, int maxFrames) {
  int referencesPast = 0;
  for (int n = 0; n < maxFrames; ++n) {
    if (decoder_.DecodeNextFrame(number, true) != Status::kOk) return false;
    // Only pictures actually reconstructed count towards framesDecoded_.
    if (decoder_.lastDecoded()) ++framesDecoded_;
    if (decoder_.lastNumber() == number && decoder_.lastDecoded()) return true;
    // Once two reference frames past the target have gone by, it cannot come.
    if (decoder_.lastType() != kPictureB && decoder_.lastNumber() > number &&
        ++referencesPast >= 2) {
      return false;
    }
  }
  return false;
}

// Indices are offsets from the stream's first picture number, so index 0 is firstNumber().
FrameBuffer* MpegVideoReader::BringDecoderTo(int32_t index) {
  const int64_t number = decoder_.firstNumber() + index;
  // A frame that Held returns for this number is used without decoding anything.
  if (FrameBuffer* held = decoder_.Held(number)) return held;
  if (index < frameCount_) {
    // Within kNearFrames of the last delivered frame, stepping forward is tried first. If that
    // fails, control falls through to the seek below.
    if (currentFrame_ >= 0 && std::abs(index - currentFrame_) < kNearFrames &&
        DecodeForward(number, kMaxForwardFrames)) {
      return decoder_.current();
    }
    // The locator searches near a proportional byte estimate; when it finds no start, decoding
    // restarts at the stream start. Example: index 100 at 40,000 bytes per frame estimates
    // 4,000,000 bytes past the start.
    int64_t position = decoder_.startPosition();
    const int64_t estimate = decoder_.startPosition() + int64_t{index} * bytesPerFrame_;
    if (!locator_.FindStart(number, estimate, position)) position = decoder_.startPosition();
    decoder_.Reposition(position);
    if (DecodeForward(number, kMaxFramesAfterSeek)) return decoder_.current();
  }
  // Out of reach: deliver what the decoder holds, or the first frame when it holds none.
  if (decoder_.current() == nullptr) {
    // Restarts at the stream start and decodes until a picture is reconstructed. If the stream
    // ends first, current stays null and the caller gets nothing.
    decoder_.Reposition(decoder_.startPosition());
    while (decoder_.DecodeNextFrame() == Status::kOk) {
      ++framesDecoded_;
      if (decoder_.current() != nullptr) break;
    }
  }
  return decoder_.current();
}

// On a store hit the converted planes are reused without touching the decoder. Both paths touch
// the slot before its buffer is returned.
const uint8_t* MpegVideoReader::FramePlanes(int32_t index) {
  int slot = store_.Find(index);
  if (slot < 0) {
    FrameBuffer* frame = BringDecoderTo(index);
    // A stream without a decodable picture gives none, rather than a flat one.
    if (frame == nullptr) return nullptr;
    slot = StoreFrame(index, *frame);
    if (slot < 0) return nullptr;
  }
  store_.Touch(slot);
  return store_.Buffer(slot);
}

int MpegVideoReader::StoreFrame(int32_t index, FrameBuffer& frame) {
  // The slot holds three width-by-height planes in the order PackPicture32 reads them: red, green,
  // blue. A 352x288 picture gives 101,376-byte planes and a 304,128-byte slot.
  const size_t plane = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  const int slot = store_.Claim(index, plane * 3);
  if (slot < 0) return -1;
  uint8_t* planes = store_.Buffer(slot);
  const SequenceState& sequence = decoder_.sequence();
  converter_.Convert(frame, sequence.chromaFormat, sequence.mpeg2, sequence.matrixCoefficients,
                     width_, height_, planes, planes + plane, planes + 2 * plane);
  // Recording the index here is what lets the next nearby request decode forward instead of
  // seeking.
  currentFrame_ = index;
  return slot;
}

const uint8_t* MpegVideoReader::KeyFramePlanes(int32_t index, int32_t& shown) {
  // Out-of-range indices are refused before any seek.
  if (index < 0 || index >= frameCount_) return nullptr;
  const int64_t number = decoder_.firstNumber() + index;
  int64_t position = decoder_.startPosition();
  const int64_t estimate = decoder_.startPosition() + int64_t{index} * bytesPerFrame_;
  if (!locator_.FindStart(number, estimate, position)) position = decoder_.startPosition();
  decoder_.Reposition(position);
  // From a group's start the first picture reconstructed is its I picture: every B
  // picture is passed over, and those ahead of it lack their references anyway.
  for (int n = 0; n < kMaxFramesAfterSeek; ++n) {
    // Passes -1 where DecodeForward passes its target number. The first reconstructed picture is
    // taken, whatever its number.
    if (decoder_.DecodeNextFrame(-1, true) != Status::kOk) return nullptr;
    if (!decoder_.lastDecoded() || decoder_.current() == nullptr) continue;
    ++framesDecoded_;
    const int64_t key = decoder_.lastNumber() - decoder_.firstNumber();
    if (key < 0 || key >= frameCount_) return nullptr;
    shown = static_cast<int32_t>(key);
    int slot = store_.Find(shown);
    // A key frame already in the store is reused rather than converted again.
    if (slot < 0) slot = StoreFrame(shown, *decoder_.current());
    if (slot < 0) return nullptr;
    currentFrame_ = shown;
    store_.Touch(slot);
    return store_.Buffer(slot);
  }
  return nullptr;
}

namespace {

// Planes to bottom-up rows of 32-bit pixels; `near` and `far` are the planes whose
// bytes go to bits 0-7 and 16-23.
void PackRowPlain(const uint8_t* near, const uint8_t* green, const uint8_t* far, int32_t width,
                  uint32_t* row) {
  // Alpha is always 0xFF. Example: near 0x10, green 0x20 and far 0x30 pack to 0xFF302010.
  for (int32_t x = 0; x < width; ++x) {
    row[x] = 0xFF000000u | (uint32_t{far[x]} << 16) | (uint32_t{green[x]} << 8) | near[x];
  }
}

#if defined(__x86_64__)
// 32 pixels at a time: bytes interleaved into (near, green) and (far, alpha) pairs,
// then the pairs into pixels. The unpacks work within 128-bit halves; the final
// exchange of halves puts the pixels in order.
__attribute__((target("avx2"))) void PackRowAvx2(const uint8_t* near, const uint8_t* green,
                                                 const uint8_t* far, int32_t width, uint32_t* row) {
  const __m256i alpha = _mm256_set1_epi8(static_cast<char>(0xFF));
  int32_t x = 0;
  // Only whole groups of 32 pixels are handled here; the plain loop after it packs the remaining
  // fewer than 32.
  for (; x + 32 <= width; x += 32) {
    const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(near + x));
    const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(green + x));
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(far + x));
    const __m256i ngLow = _mm256_unpacklo_epi8(n, g);   // pixels 0-7 | 16-23
    const __m256i ngHigh = _mm256_unpackhi_epi8(n, g);  // pixels 8-15 | 24-31
    const __m256i faLow = _mm256_unpacklo_epi8(f, alpha);
    const __m256i faHigh = _mm256_unpackhi_epi8(f, alpha);
    const __m256i p0 = _mm256_unpacklo_epi16(ngLow, faLow);    // 0-3 | 16-19
    const __m256i p1 = _mm256_unpackhi_epi16(ngLow, faLow);    // 4-7 | 20-23
    const __m256i p2 = _mm256_unpacklo_epi16(ngHigh, faHigh);  // 8-11 | 24-27
    const __m256i p3 = _mm256_unpackhi_epi16(ngHigh, faHigh);  // 12-15 | 28-31
    auto* out = reinterpret_cast<__m256i*>(row + x);
    // Selector 0x20 joins the low 128-bit halves of both sources and 0x31 the high halves, so the
    // four stores write pixels 0-7, 8-15, 16-23 and 24-31 in order.
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
  }
  PackRowPlain(near + x, green + x, far + x, width - x, row + x);
}
#endif

void PackRows32(const uint8_t* near, const uint8_t* green, const uint8_t* far, int32_t width,
                int32_t height, uint32_t* pixels) {
#if defined(__x86_64__)
  // Checked once, on the first call, and kept in a static.
  static const bool avx2 = __builtin_cpu_supports("avx2");
#else
  constexpr bool avx2 = false;
#endif
  for (int32_t y = 0; y < height; ++y) {
    // Source row y goes to row height-1-y, so the picture is stored bottom-up: with height 4, row
    // 0 lands in the last row.
    uint32_t* row = pixels + static_cast<size_t>(height - 1 - y) * width;
    const size_t at = static_cast<size_t>(y) * width;
#if defined(__x86_64__)
    if (avx2) {
      PackRowAvx2(near + at, green + at, far + at, width, row);
      continue;
    }
#endif
    PackRowPlain(near + at, green + at, far + at, width, row);
  }
}

}  // namespace

DibImage* MpegVideoReader::GetFrame32(int32_t index, DibImage* target, int32_t* err,
                                      int32_t rgbOrder) {
  // err is 1 from the start and set to 0 only on success, so every early return reports failure.
  if (err != nullptr) *err = 1;
  if (!open_ || (target == nullptr && raster_ == nullptr)) return nullptr;
  // A caller's target is filled in place. Otherwise a picture is made through the raster services,
  // and it is freed again if no frame can be supplied.
  DibImage* picture = target != nullptr ? target : raster_->CreateImage32(width_, height_, nullptr);
  if (picture == nullptr) return nullptr;
  const uint8_t* planes = FramePlanes(index);
  if (planes == nullptr) {
    if (target == nullptr) raster_->FreeImage32(picture);
    return nullptr;
  }
  PackPicture32(planes, picture, rgbOrder);
  if (err != nullptr) *err = 0;
  return picture;
}

DibImage* MpegVideoReader::GetKeyFrame32(int32_t index, DibImage* target, int32_t* err,
                                         int32_t* shown) {
  if (err != nullptr) *err = 1;
  if (!open_ || (target == nullptr && raster_ == nullptr)) return nullptr;
  DibImage* picture = target != nullptr ? target : raster_->CreateImage32(width_, height_, nullptr);
  if (picture == nullptr) return nullptr;
  int32_t key = index;
  const uint8_t* planes = KeyFramePlanes(index, key);
  if (planes == nullptr) {
    if (target == nullptr) raster_->FreeImage32(picture);
    return nullptr;
  }
  // Key frames are always packed with rgbOrder 0.
  PackPicture32(planes, picture, 0);
  if (shown != nullptr) *shown = key;
  if (err != nullptr) *err = 0;
  return picture;
}

void MpegVideoReader::PackPicture32(const uint8_t* planes, DibImage* picture, int32_t rgbOrder) {
  // Rows are packed tightly at four bytes per pixel. rgbOrder 0 puts blue in bits 0-7 and red in
  // bits 16-23; any other value swaps the two.
  FillHeader(picture->header, width_, height_, 32, int64_t{width_} * 4);
  const size_t plane = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  const uint8_t* red = planes;
  const uint8_t* green = planes + plane;
  const uint8_t* blue = planes + 2 * plane;
  if (rgbOrder == 0) {
    PackRows32(blue, green, red, width_, height_, Pixels(picture));
  } else {
    PackRows32(red, green, blue, width_, height_, Pixels(picture));
  }
}

Image24* MpegVideoReader::GetFrame24(int32_t index, Image24* target, int32_t* err,
                                     int32_t rgbOrder) {
  if (err != nullptr) *err = 1;
  if (!open_ || (target == nullptr && raster_ == nullptr)) return nullptr;
  Image24* picture = target != nullptr ? target : raster_->CreateImage24(width_, height_, nullptr);
  if (picture == nullptr) return nullptr;
  const uint8_t* planes = FramePlanes(index);
  if (planes == nullptr) {
    if (target == nullptr) raster_->FreeImage24(picture);
    return nullptr;
  }
  // Row24Bytes sets the row length. The bytes after the 3*width pixel bytes are zeroed, so any
  // padding has a defined value.
  const int64_t rowBytes = Row24Bytes(width_);
  FillHeader(picture->header, width_, height_, 24, rowBytes);
  const size_t plane = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  // rgbOrder 0 writes blue, green, red into each pixel's three bytes; any other value writes red,
  // green, blue.
  const uint8_t* first = rgbOrder == 0 ? planes + 2 * plane : planes;  // blue or red
  const uint8_t* green = planes + plane;
  const uint8_t* third = rgbOrder == 0 ? planes : planes + 2 * plane;
  for (int32_t y = 0; y < height_; ++y) {
    // Bottom-up, as in the 32-bit path: source row y fills row height-1-y.
    uint8_t* row = Bytes(picture) + static_cast<size_t>(height_ - 1 - y) * rowBytes;
    const size_t at = static_cast<size_t>(y) * width_;
    for (int32_t x = 0; x < width_; ++x) {
      row[3 * x] = first[at + x];
      row[3 * x + 1] = green[at + x];
      row[3 * x + 2] = third[at + x];
    }
    std::memset(row + 3 * static_cast<size_t>(width_), 0, rowBytes - 3 * int64_t{width_});
  }
  if (err != nullptr) *err = 0;
  return picture;
}

}  // namespace velmora::formats::mpeg
