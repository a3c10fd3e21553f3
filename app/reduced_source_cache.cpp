/*
 * Keeps at most one resized picture in a process-wide slot guarded by a single mutex. Callers
 * build a key with MakeReducedSourceKey and ask FindReducedSource; on a miss they resize and hand
 * the result to KeepReducedSource. Both directions copy through the host raster service, so the
 * slot and its callers never share a picture. The slot's copy is freed when it is replaced, when
 * keeping is switched off, when it is forgotten, and at exit.
 */
#include "app/reduced_source_cache.h"

#include <sys/stat.h>

#include <mutex>

#include "app/source_crop.h"
#include "host/plugin_host.h"

namespace velmora::app {
namespace {

struct Kept {
  std::mutex lock;
  ReducedSourceKey key;
  DibImage* picture = nullptr;
  int64_t misses = 0;
  bool keeping = true;

  ~Kept() { Drop(); }
  void Drop() {
    if (picture != nullptr) {
      // Without the raster service the pointer is only cleared, not freed.
      if (RasterServices* raster = host::Raster()) raster->FreeImage32(picture);
      picture = nullptr;
    }
  }
};

Kept& TheKept() {
  static Kept kept;
  return kept;
}

}  // namespace

bool MakeReducedSourceKey(const ImageSource& source, int32_t boxWidth, int32_t boxHeight,
                          ReducedSourceKey* key) {
  struct stat facts {};
  // Directories, devices and missing files give no key, so nothing is looked up or kept for them.
  if (stat(source.path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return false;
  key->path = source.path;
  key->fileSize = facts.st_size;
  // Folds seconds and nanoseconds into one number, so a same-size rewrite within one second still
  // changes the key.
  key->modifiedNanoseconds = int64_t{facts.st_mtim.tv_sec} * 1000000000 + facts.st_mtim.tv_nsec;
  key->boxWidth = boxWidth;
  key->boxHeight = boxHeight;
  key->quarterTurns = source.quarterTurns;
  key->cropEffective = IsCropEffective(source);
  // An ineffective crop is stored as an empty rectangle, so leftover selection values do not split
  // otherwise equal keys.
  key->crop = key->cropEffective ? GetSelectedCropRect(source) : imaging::CropRect{};
  key->sourceKind = source.sourceKind;
  key->frameIndex = source.frameIndex;
  key->exactBox = source.cropSelector == kCropSmart;
  return true;
}

DibImage* FindReducedSource(const ReducedSourceKey& key) {
  Kept& kept = TheKept();
  std::lock_guard<std::mutex> hold(kept.lock);
  RasterServices* raster = host::Raster();
  if (raster == nullptr || kept.picture == nullptr || !(kept.key == key)) {
    // Every miss is counted, including one caused by a missing raster service.
    ++kept.misses;
    return nullptr;
  }
  return raster->CopyImage32(kept.picture, nullptr);
}

void KeepReducedSource(const ReducedSourceKey& key, const DibImage* picture) {
  Kept& kept = TheKept();
  std::lock_guard<std::mutex> hold(kept.lock);
  RasterServices* raster = host::Raster();
  // The old copy goes first, so a null picture or keeping switched off leaves the slot empty
  // rather than stale.
  kept.Drop();
  if (raster == nullptr || picture == nullptr || !kept.keeping) return;
  kept.picture = raster->CopyImage32(picture, nullptr);
  kept.key = key;
}

void SetKeepingReducedSources(bool keep) {
  Kept& kept = TheKept();
  std::lock_guard<std::mutex> hold(kept.lock);
  kept.keeping = keep;
  // Switching keeping back on does not restore what was dropped.
  if (!keep) kept.Drop();
}

void ForgetReducedSource() {
  Kept& kept = TheKept();
  std::lock_guard<std::mutex> hold(kept.lock);
  kept.Drop();
}

int64_t ReducedSourceMisses() {
  Kept& kept = TheKept();
  std::lock_guard<std::mutex> hold(kept.lock);
  return kept.misses;
}

}  // namespace velmora::app
