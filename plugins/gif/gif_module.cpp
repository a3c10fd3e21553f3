/*
 * Connects the GIF module's entry points to the scanner, reader and writer. Information is read
 * from a stream, so only the start of the file is needed. Full reads load the whole file into
 * memory first and pass it to the reader with the current raster services. Writes use the colour
 * count last set. Reads print their Status reason on standard output and set err from the result.
 * The raster services and the colour count are atomics, loaded once per call.
 */
#include "plugins/gif/gif_module.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "plugins/gif/byte_source.h"
#include "plugins/gif/gif_reader.h"
#include "plugins/gif/gif_writer.h"

namespace velmora::formats::gif {
namespace {

// unique_ptr never calls the deleter for a null pointer, so fclose only sees files that opened.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const char* path) {
  return File(path != nullptr ? std::fopen(path, "rb") : nullptr);
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>* data) {
  const File file = OpenForReading(path);
  if (!file) return false;
  // The file is read in 64 KiB chunks. A short read ends the loop, and ferror tells end of file
  // from failure. For a 100000-byte file this reads 65536 bytes, then 34464 bytes, and stops.
  uint8_t chunk[1 << 16];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    data->insert(data->end(), chunk, chunk + got);
    if (got < sizeof chunk) return std::ferror(file.get()) == 0;
  }
}

void PrintReason(const Status& status) {
  // A status without a reason prints nothing.
  if (status.reason() == nullptr) return;
  std::fputs(status.reason(), stdout);
  std::fflush(stdout);
}

template <typename T>
T* Finish(T* picture, const Status& status, int32_t* err) {
  PrintReason(status);
  // err is optional: 0 when a picture is returned, 1 when null is returned.
  if (err != nullptr) *err = picture != nullptr ? 0 : 1;
  return picture;
}

}  // namespace

int32_t GifModule::GetImageInfo(const char* path, ImageInfo* info) {
  if (info == nullptr) return 1;
  const File file = OpenForReading(path);
  if (!file) {
    // The fixed fields are answered whatever the file holds.
    MemorySource nothing({});
    // Its status is ignored: the call only fills the fixed fields and the zero size before 1 is
    // returned.
    ReadGifInfo(nothing, info);
    return 1;
  }
  StreamSource source(file.get());
  const Status status = ReadGifInfo(source, info);
  PrintReason(status);
  return status.ok() ? 0 : 1;
}

DibImage* GifModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                 int32_t rgbOrder) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, &file)) return Finish<DibImage>(nullptr, Status::Fail(), err);
  Status status = Status::Ok();
  // The raster services may be null here; the reader then relies on the caller's target.
  DibImage* picture = ReadGif32(file, target, rgbOrder, raster_.load(), &status);
  return Finish(picture, status, err);
}

Image24* GifModule::ReadImage24(const char* path, Image24* target, int32_t* err, int32_t rgbOrder) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, &file)) return Finish<Image24>(nullptr, Status::Fail(), err);
  Status status = Status::Ok();
  Image24* picture = ReadGif24(file, target, rgbOrder, raster_.load(), &status);
  return Finish(picture, status, err);
}

int32_t GifModule::WriteImage24(const char* path, const Image24* image) {
  if (path == nullptr) return 1;
  return WriteGif(path, image, colourCount_.load()) ? 0 : 1;
}

int32_t GifModule::WriteImage32(const char* path, const DibImage* image) {
  if (path == nullptr) return 1;
  return WriteGif(path, image, colourCount_.load()) ? 0 : 1;
}

int32_t GifModule::SetWriteSettings(const void* record) {
  if (record != nullptr) {
    int32_t colours = 0;
    // memcpy reads the first four bytes of the record whatever its alignment. A null record leaves
    // the count as it was, which is 256 until first set.
    std::memcpy(&colours, record, sizeof colours);
    colourCount_.store(colours);
  }
  return 0;
}

}  // namespace velmora::formats::gif
