#include "app/image_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>

#include "app/metadata/picture_metadata.h"
#include "app/size_text.h"
#include "host/abi/module_table.h"
#include "host/abi/video_reader.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"

namespace velmora::app {
namespace {

int32_t NextSerial() {
  static std::atomic<int32_t> counter{1};
  return counter.fetch_add(1);
}

std::string ToLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Size and creation time without opening the file's contents. Where the file system
// keeps no birth time, the modification time stands in.
bool ReadFileFacts(const std::string& path, int64_t* size, int64_t* created) {
  struct statx facts {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_SIZE | STATX_BTIME | STATX_MTIME, &facts) != 0) {
    return false;
  }
  if (!S_ISREG(facts.stx_mode)) return false;
  *size = static_cast<int64_t>(facts.stx_size);
  *created = (facts.stx_mask & STATX_BTIME) ? facts.stx_btime.tv_sec : facts.stx_mtime.tv_sec;
  return true;
}

struct VideoReaderCloser {
  void operator()(VideoReader* reader) const {
    reader->Close();
    reader->ReleaseFrames();
    delete reader;
  }
};

}  // namespace

int32_t SourceKindForExtension(const std::string& lowerExtension) {
  // ".pcx" is offered by the open dialog and read by its own library; left out, such a
  // file opened but never rendered.
  static constexpr const char* kStill[] = {".bmp",  ".jpg",  ".jpeg", ".png",  ".gif",
                                           ".tiff", ".tif",  ".tga",  ".psd",  ".ico",
                                           ".pcx",  ".webp", ".heic", ".heif", ".avif"};
  // Today's containers come through the same video library as ".avi".
  static constexpr const char* kVideo[] = {".avi", ".mpg", ".mpeg", ".mp4",
                                           ".mov", ".m4v", ".mkv",  ".webm"};
  for (const char* extension : kStill) {
    if (lowerExtension == extension) return kSourceStill;
  }
  for (const char* extension : kVideo) {
    if (lowerExtension == extension) return kSourceVideo;
  }
  if (lowerExtension == ".swf") return kSourceFlash;
  return kSourceOther;
}

std::unique_ptr<ImageSource> MakeImageSource(const std::string& path) {
  auto source = std::make_unique<ImageSource>();
  source->serial = NextSerial();

  // The extension starts at the last dot of the file name (never of a folder).
  const size_t slash = path.find_last_of('/');
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = fileName.find_last_of('.');
  const std::string title = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : ToLower(fileName.substr(dot));

  source->nameKey = title + extension;
  source->displayName = source->nameKey;
  source->path = path;
  source->sourceKind = SourceKindForExtension(extension);
  source->info = ImageInfo{};

  int64_t size = 0;
  int64_t created = 0;
  if (ReadFileFacts(path, &size, &created)) {
    source->fileSize = size;
    source->creationTime = created;
    // A photo's own date says when it was made; a copy's birth time only when it came.
    if (source->sourceKind == kSourceStill) {
      if (const auto taken = metadata::ReadDateTaken(path)) {
        source->creationTime = std::chrono::duration_cast<std::chrono::seconds>(
                                   metadata::AsUtcTimePoint(*taken).time_since_epoch())
                                   .count();
      }
    }
    source->sizeText = FormatSizeText(size);
  } else {
    source->sizeText.clear();
  }
  return source;
}

DibImage* GrabVideoFrame(const ImageSource& source) {
  if (source.sourceKind != kSourceVideo || source.frameIndex < -1) return nullptr;
  ModuleTable* module = host::FindModuleForFile(source.path);
  RasterServices* raster = host::Raster();
  if (module == nullptr || raster == nullptr) return nullptr;
  std::unique_ptr<VideoReader, VideoReaderCloser> reader(module->CreateVideoReader());
  if (!reader) return nullptr;
  reader->ResetFrameCache();
  reader->Open(source.path.c_str());
  const int32_t width = reader->GetWidth();
  const int32_t height = reader->GetHeight();
  if (width <= 0 || height <= 0 || !IsAllowedImageSize(width, height)) return nullptr;
  DibImage* frame = raster->CreateImage32(width, height, nullptr);
  if (frame == nullptr) return nullptr;
  // Without a chosen frame, the one the thumbnail shows: a tenth of the way in.
  const int32_t index =
      source.frameIndex >= 0 ? source.frameIndex : std::max(reader->GetFrameCount(), 0) / 10;
  int32_t err = 0;
  DibImage* filled = reader->GetFrame32(index, frame, &err, 0);
  if (filled != frame) raster->FreeImage32(frame);
  if (filled != nullptr && err != 0) {
    // A frame that could not be decoded is no picture, not a blank one.
    raster->FreeImage32(filled);
    return nullptr;
  }
  return filled;
}

}  // namespace velmora::app
