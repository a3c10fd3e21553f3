/*
 * Makes ".ico" files readable through the host's file-format module table. A process-wide chosen
 * entry, set by SetIconEntry, picks which directory entry every read uses; while it is -1,
 * PickIconEntry chooses per file. GetImageInfo and ReadImage32 both go through ReadChosenEntry, so
 * each call reopens and decodes the file afresh. That decode has PNG reading switched on. An entry
 * whose own pixels cannot be read is refused, and the reason is printed.
 */
#include "imaging/watermark/icon_module.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>

#include "host/plugin_host.h"
#include "imaging/watermark/icon_file.h"
#include "plugins/common/module_defaults.h"

namespace velmora::imaging::watermark {
namespace {

// -1 means no entry was chosen. It is atomic so SetIconEntry and the readers can touch it from
// different threads without a data race.
std::atomic<int32_t> chosen_entry{-1};

// The chosen entry, only when its own pixels could be read: a file command never hands
// out the logo's grey fill as a picture. The reason goes to standard output, where
// the host's callers look for a module's reasons.
std::optional<IconPicture> ReadChosenEntry(const char* path) {
  if (path == nullptr) return std::nullopt;
  auto bytes = OpenIconFile(path);
  if (!bytes) return std::nullopt;
  const int32_t chosen = chosen_entry.load();
  // A chosen index beyond the file's count is passed on as it is; DecodeIconEntry then reads entry
  // 0.
  const int32_t index = chosen >= 0 ? chosen : PickIconEntry(*bytes);
  auto picture = DecodeIconEntry(*bytes, index, true);
  // A picture that is not decoded holds only the kIconBackground fill. When DecodeIconEntry gives
  // none at all, the none falls through to the final return.
  if (picture && !picture->decoded) {
    const auto directory = ReadIconDirectory(*bytes);
    // The printed index is the entry actually tried. For example, a chosen 5 in a three-entry file
    // prints "icon entry 0", the entry DecodeIconEntry fell back to.
    const bool inRange = directory && index >= 0 && static_cast<size_t>(index) < directory->size();
    std::printf("icon entry %d cannot be read: %s\n", inRange ? index : 0,
                picture->problem.c_str());
    // Flushed at once, so the reason is already in the output when the failing call returns.
    std::fflush(stdout);
    return std::nullopt;
  }
  return picture;
}

class IconFileModule final : public plugin::ModuleDefaults {
 public:
  const char* GetExtensions() override { return ".ico"; }
  const char* GetDescription() override { return "Windows icon (built in)"; }

  int32_t GetImageInfo(const char* path, ImageInfo* info) override {
    const auto picture = ReadChosenEntry(path);
    // 1 reports failure and 0 success, matching the end of this method.
    if (!picture || info == nullptr) return 1;
    info->width = picture->width;
    info->height = picture->height;
    // The depth comes from the bitmap header, or from the PNG header for a PNG entry.
    info->bitsPerPixel = picture->bitCount;
    info->isVideo = 0;
    info->frameCount = 1;
    info->reserved1024 = 1024;
    return 0;
  }

  int32_t CanRead32() override { return 1; }
  DibImage* ReadImage32(const char* path, DibImage* target, int32_t* err, int32_t) override {
    RasterServices* raster = host::Raster();
    const auto picture = ReadChosenEntry(path);
    if (!picture || raster == nullptr) return Fail<DibImage>(err);
    DibImage* result = nullptr;
    if (target != nullptr) {
      // A given picture is filled only when it already has the entry's size.
      if (Width(target) != picture->width || Height(target) != picture->height) {
        return Fail<DibImage>(err);
      }
      // The pixels keep the decoder's bottom-row-first order, which is the order Pixels(target) is
      // laid out in.
      std::copy(picture->pixels.begin(), picture->pixels.end(), Pixels(target));
      result = target;
    } else {
      result = raster->CreateImage32(picture->width, picture->height, picture->pixels.data());
    }
    if (result == nullptr) return Fail<DibImage>(err);
    if (err != nullptr) *err = 0;
    return result;
  }
};

}  // namespace

ModuleTable& IconModule() {
  static IconFileModule module;
  return module;
}

void RegisterIconModule() {
  static std::once_flag once;
  std::call_once(once, [] { host::RegisterBuiltInModule(&IconModule()); });
}

// Every negative value collapses to -1, so any negative hands the choice back to PickIconEntry.
void SetIconEntry(int32_t entry) { chosen_entry = entry < 0 ? -1 : entry; }
int32_t GetIconEntry() { return chosen_entry.load(); }

}  // namespace velmora::imaging::watermark
