// The program's only way to files: each service finds the module for the path's
// extension and drives it, filling gaps in what the module offers with the raster
// services. Pictures returned belong to the caller (free with FreeImage32).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"
#include "host/abi/image_info.h"

namespace velmora {
class ModuleTable;
}

namespace velmora::host {

// The writers' settings as last handed over, one record per writer module (only those
// handed over with a known length). A job keeps a copy, so that its writes use the
// settings it started with whatever is handed over meanwhile.
struct WriterSettings {
  struct Record {
    ModuleTable* module = nullptr;
    bool inPointer = false;  // the record is the pointer's own value (a JPEG quality)
    const void* pointer = nullptr;
    std::vector<unsigned char> bytes;
    bool operator==(const Record&) const = default;
  };
  std::vector<Record> records;
};

// 0 ok, 1 failed (also when no module serves the extension). `info` is zeroed by the caller.
int32_t GetImageInfo(const std::string& path, ImageInfo* info);

// The whole picture, or null with *err = 1.
DibImage* ReadImage(const std::string& path, DibImage* target, int32_t* err);

// 0 written, non-zero failed (1 when no module serves the extension). The writer uses
// the settings last handed to it.
int32_t WriteImage(const std::string& path, DibImage* image);

// The same with `settings` in force: where the writer was handed other settings since
// they were taken, they are handed over for this write alone and the ones handed since
// are put back; other writes and hand-overs wait meanwhile. Writes whose settings are
// in force run side by side.
int32_t WriteImageWith(const std::string& path, DibImage* image, const WriterSettings& settings);

// The settings the writers hold now, and handing such a copy back to them.
WriterSettings HandedWriterSettings();
void HandOverWriterSettings(const WriterSettings& settings);

// `settings` with the PNG writer's record replaced (SetPngSettings' values), for one
// write through WriteImageWith; unchanged when no module writes PNG.
WriterSettings WithPngSettings(WriterSettings settings, int32_t colourMode, int32_t interlaced,
                               int32_t fourth);

// The picture fitted to width x height by `fitMode` (0 none, 1 inside, 2 exact, 3 inside
// never enlarging); fills `info`. Null with *err = 0 when the fit asks for nothing.
DibImage* ReadAtSize(const std::string& path, ImageInfo* info, int32_t width, int32_t height,
                     int32_t fitMode, int32_t* err);

// Fits a requested size to a picture's size (integer arithmetic, truncating).
void FitRequestedSize(const ImageInfo& info, int32_t& width, int32_t& height, int32_t& fitMode);

// Hands a settings record to the module serving `path`; its answer, or 0 when none.
// With its length the record is kept among the HandedWriterSettings; without, the
// module's settings are no longer known to them.
int32_t SetWriteSettings(const std::string& path, const void* record, size_t bytes);
int32_t SetWriteSettings(const std::string& path, const void* record);

// The format hand-overs, through fixed placeholder names that select the module.
void SetGifColours(int32_t colours);
void SetBmpBits(int32_t bits);
void SetPngSettings(int32_t colourMode, int32_t interlaced, int32_t fourth);
void SetJpegQuality(int32_t quality);
void SetWebpSettings(int32_t quality, int32_t lossless);
void SetAvifSettings(int32_t quality, int32_t speed);

}  // namespace velmora::host
