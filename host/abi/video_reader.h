// A video file as a source of single frames. Made by ModuleTable::CreateVideoReader;
// the caller calls Close, then ReleaseFrames, then deletes it.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora {

class VideoReader {
 public:
  /* 0 */ virtual void ResetFrameCache() = 0;
  /* 1 */ virtual void ReleaseFrames() = 0;
  /* 2 */ virtual int32_t Open(const char* path) = 0;  // 1 opened, 0 failed
  /* 3 */ virtual int32_t IsOpen() = 0;
  /* 4 */ virtual void Close() = 0;
  /* 5 */ virtual int32_t GetWidth() = 0;
  /* 6 */ virtual int32_t GetHeight() = 0;
  /* 7 */ virtual int32_t GetBitsPerPixel() = 0;
  /* 8 */ virtual int32_t GetFrameCount() = 0;
  /* 9 */ virtual int32_t GetCurrentFrame() = 0;  // -1 before any frame was delivered
  /* 10 */ virtual int32_t Reserved10(int32_t value) { return value; }
  /* 11 */ virtual int32_t Reserved11(int32_t value) { return value; }
  /* 12 */ virtual double GetFrameRate() = 0;
  /* 13 */ virtual Image24* GetFrame24(int32_t index, Image24* target, int32_t* err,
                                       int32_t rgbOrder) = 0;
  /* 14 */ virtual DibImage* GetFrame32(int32_t index, DibImage* target, int32_t* err,
                                        int32_t rgbOrder) = 0;
  /* 15 */ virtual int32_t Reserved15(int32_t, int32_t, int32_t, int32_t) { return 0; }
  /* 16 */ virtual int32_t Reserved16() { return 1; }
  /* 17 */ virtual int32_t Reserved17() { return 1; }
  /* 18 */ virtual int32_t Reserved18() { return 0; }
  /* 19 */ virtual int32_t Reserved19() { return 0; }
  /* 20 */ virtual int32_t Reserved20() { return 0; }
  /* 21 */ virtual int32_t Reserved21(int32_t, int32_t) { return 0; }
  // The key frame at or before frame `index` (the frame itself when it is one), found by
  // a seek and decoded alone rather than by decoding the stream up to `index`; *shown
  // gets the index of the frame delivered. A reader that cannot seek to key frames
  // delivers frame `index` itself.
  /* 22 */ virtual DibImage* GetKeyFrame32(int32_t index, DibImage* target, int32_t* err,
                                           int32_t* shown) {
    if (shown != nullptr) *shown = index;
    return GetFrame32(index, target, err, 0);
  }

  // Declared after the numbered slots so that it does not move them.
  virtual ~VideoReader() = default;
};

}  // namespace velmora
