// Decodes one JPEG file with libjpeg: header and Exif orientation first, then the
// pixels at full size or DCT-scaled by n/8, placed upright into a raster.
//
// libjpeg reports errors by calling back; the callback jumps back into the method that
// made the library call, which then returns false. Those methods hold no C++ objects of
// their own, so the jump skips no destructor; everything else is released by ~JpegDecoder.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/formats/common/oriented_raster.h"
#include "plugins/formats/common/pixel_layout.h"
#include "plugins/formats/jpeg/libjpeg.h"

namespace velmora::formats::jpeg {

// libjpeg's error manager with where to jump back to; `base` comes first so that the
// library's pointer to it is a pointer to the whole.
struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool dataEnded = false;  // the file ended before the picture did
  // A scan stopped at a marker before its last block: the rest reads as grey.
  bool scanEndedEarly = false;
  bool endedBeforeAnyRow = false;  // ... and before the first rows were complete
};

class JpegDecoder {
 public:
  JpegDecoder();
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // Opens the file, reads the header and the orientation. False when the file is not a
  // readable JPEG or claims a size beyond the pixel limit.
  bool Open(const char* path);

  int orientation() const { return orientation_; }
  bool isGreyscale() const;
  // The picture's size as it is to be seen (after the orientation).
  int32_t uprightWidth() const;
  int32_t uprightHeight() const;

  // Chooses the smallest DCT scale n/8 whose output still covers width x height (an
  // upright size); below full size it also skips the smooth chroma upsampling, as suits
  // a picture that is resampled afterwards. False on a libjpeg error.
  bool PrepareReducedDecode(int32_t width, int32_t height);
  // The upright size Decode will produce.
  int32_t outputWidth() const { return outputUprightWidth_; }
  int32_t outputHeight() const { return outputUprightHeight_; }

  // Decodes into a raster of exactly outputWidth() x outputHeight(). False on a libjpeg
  // error or when the file ends before the last row. A scan that stops early at a
  // marker leaves the rest grey with a warning on standard error, and fails when it
  // stopped before the first rows.
  bool Decode(const RasterView& raster, PixelLayout layout);

  // Whether DecodeRows can serve this file: the stored rows are the upright rows
  // (orientation 1) and no ink conversion is needed.
  bool CanDecodeRows() const;
  // Hands the outputWidth()-pixel rows from the top, one at a time, to `sink`, with the
  // colour profile applied as Decode applies it: the same bytes, without a picture to
  // hold them. Fails as Decode does; a scan that stops early gives grey rows.
  using RowSink = void (*)(void* context, const uint8_t* row);
  bool DecodeRows(PixelLayout layout, RowSink sink, void* context);

 private:
  bool CreateAndReadHeader();
  bool SetScale(int numerator);
  bool Start(PixelLayout layout);
  bool ReadRows(const OrientedRowWriter& writer, PixelLayout layout);
  bool PassRows(PixelLayout layout, RowSink sink, void* context);
  bool ConvertsProfile() const;
  // The end of a decode: false when the scan stopped before any row, else a warning
  // when it stopped early.
  bool FinishRows();
  void ConvertCmykRow(const uint8_t* cmyk, uint8_t* out, PixelLayout layout) const;
  void UpdateOutputSize();

  jpeg_decompress_struct info_{};
  JpegErrorManager error_{};
  jpeg_progress_mgr progress_{};
  std::vector<char> fileBuffer_;  // the stream's buffer, closed with it in ~JpegDecoder
  std::FILE* file_ = nullptr;
  std::string path_;
  bool created_ = false;
  int orientation_ = 1;
  bool cmyk_ = false;
  int32_t outputUprightWidth_ = 0;
  int32_t outputUprightHeight_ = 0;
  std::vector<uint8_t> cmykRows_;
  std::vector<uint8_t> pixelRows_;
  std::vector<uint8_t> icc_;  // the embedded colour profile, if any
};

}  // namespace velmora::formats::jpeg
