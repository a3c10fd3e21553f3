// A file-format module (kind 1): reads and writes picture or video files.
// Slot order is the binary interface. `err` is an optional out-flag (0 ok, 1 failed);
// a target is an optional picture to fill instead of creating one; rgbOrder 0 asks
// for B,G,R(,A) bytes, 1 for R,G,B(,A).
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"
#include "host/abi/image_info.h"
#include "host/abi/video_reader.h"

namespace velmora {

class ModuleTable {
 public:
  /* 0 */ virtual const char* GetExtensions() = 0;      // ".gif"
  /* 1 */ virtual const char* GetMoreExtensions() = 0;  // may be ""
  /* 2 */ virtual const char* GetDescription() = 0;
  /* 3 */ virtual int32_t Reserved3(int32_t) = 0;
  /* 4 */ virtual int32_t IsVideoModule() = 0;
  /* 5 */ virtual int32_t IsVideoFile(const char* path) = 0;
  /* 6 */ virtual VideoReader* CreateVideoReader() = 0;
  /* 7 */ virtual int32_t GetImageInfo(const char* path, ImageInfo* info) = 0;  // 0 ok, 1 failed
  /* 8 */ virtual Image24* ReadImage24(const char* path, Image24* target, int32_t* err,
                                       int32_t rgbOrder) = 0;
  /* 9 */ virtual DibImage* ReadImage32(const char* path, DibImage* target, int32_t* err,
                                        int32_t rgbOrder) = 0;
  /* 10 */ virtual int32_t Reserved10(int32_t, int32_t, int32_t, int32_t) = 0;
  /* 11 */ virtual int32_t CanRead24() = 0;
  /* 12 */ virtual int32_t CanRead32() = 0;
  /* 13 */ virtual int32_t Reserved13() = 0;
  /* 14 */ virtual int32_t Reserved14(int32_t) = 0;
  /* 15 */ virtual int32_t ReadScaled24(const char* path, Image24* wanted) = 0;
  /* 16 */ virtual int32_t ReadScaled32(const char* path, DibImage* wanted) = 0;
  /* 17 */ virtual int32_t CanReadScaled24() = 0;
  /* 18 */ virtual int32_t CanReadScaled32() = 0;
  /* 19 */ virtual DibImage* MakeThumbnail(const char* path, ImageInfo* info, int32_t* width,
                                           int32_t* height, int32_t* fitMode, int32_t* err) = 0;
  /* 20 */ virtual int32_t CanMakeThumbnail() = 0;
  /* 21 */ virtual int32_t WriteImage24(const char* path, const Image24* image) = 0;  // 0 ok
  /* 22 */ virtual int32_t WriteImage32(const char* path, const DibImage* image) = 0;  // 0 ok
  /* 23 */ virtual int32_t CanWrite24() = 0;
  /* 24 */ virtual int32_t CanWrite32() = 0;
  /* 25 */ virtual void Reserved25() = 0;
  /* 26 */ virtual int32_t Reserved26() = 0;
  // The record's form belongs to the format: GIF {colours}, BMP {bits}, PNG {mode,
  // interlaced, 0, fourth}. The JPEG module takes the quality itself in the pointer's
  // place (see QualityFromRecord).
  /* 27 */ virtual int32_t SetWriteSettings(const void* record) = 0;

 protected:
  ~ModuleTable() = default;  // module objects live for the whole process
};

// The JPEG hand-over passes a number where the other formats pass a pointer.
inline const void* QualityAsRecord(int32_t quality) {
  return reinterpret_cast<const void*>(static_cast<intptr_t>(quality));
}
inline int32_t QualityFromRecord(const void* record) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(record));
}

}  // namespace velmora
