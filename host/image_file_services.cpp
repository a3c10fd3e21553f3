// The six file services: each finds the module for the path and drives it, filling
// what the module does not offer with the raster services.
#include "host/image_file_services.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "host/plugin_host.h"

namespace velmora::host {
namespace {

void SetErr(int32_t* err, int32_t value) {
  if (err != nullptr) *err = value;
}

// Readers take paths and read them to the end: a FIFO without a writer would block
// them forever and a device (/dev/zero) never ends. Such inputs come through standard
// input, saved to a file first. A missing path is left to the module to refuse.
bool IsSpecialFile(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode);
}

// Close, release the frames, delete: the order a reader expects.
struct ReaderRelease {
  void operator()(VideoReader* reader) const {
    reader->Close();
    reader->ReleaseFrames();
    delete reader;
  }
};
using ReaderHandle = std::unique_ptr<VideoReader, ReaderRelease>;

ReaderHandle OpenVideo(ModuleTable& module, const std::string& path) {
  ReaderHandle reader(module.CreateVideoReader());
  if (!reader || reader->Open(path.c_str()) != 1) return nullptr;
  return reader;
}

// The video's own frame rate: a fixed 30 would misreport PAL and NTSC material.
void FillVideoInfo(VideoReader& reader, ImageInfo* info) {
  info->width = reader.GetWidth();
  info->height = reader.GetHeight();
  info->bitsPerPixel = 0;
  info->isVideo = 1;
  info->frameCount = reader.GetFrameCount();
  info->framesPerSecond = static_cast<float>(reader.GetFrameRate());
  info->reserved1024 = 1024;
  info->reserved1 = 0;
}

DibImage* ReadWithModule(ModuleTable& module, const std::string& path, DibImage* target,
                         int32_t* err) {
  if (module.CanRead32() == 1) return module.ReadImage32(path.c_str(), target, err, 0);
  if (module.CanRead24() == 0) {
    SetErr(err, 1);
    return nullptr;
  }
  RasterServices* raster = Raster();
  Image24* image24 =
      raster != nullptr ? module.ReadImage24(path.c_str(), nullptr, err, 0) : nullptr;
  if (image24 == nullptr) {
    SetErr(err, 1);
    return nullptr;
  }
  DibImage* result = raster->PackedDibToImage32(image24, target);
  raster->FreeImage24(image24);
  SetErr(err, result != nullptr ? 0 : 1);
  return result;
}

// Reads the file into `destination`, which already has the wanted size.
int32_t ReadIntoSize(ModuleTable& module, const std::string& path, DibImage* destination) {
  RasterServices* raster = Raster();
  if (module.CanReadScaled32() == 1) return module.ReadScaled32(path.c_str(), destination);
  if (module.CanReadScaled24() == 1) {
    Image24* image24 = raster->CreateImage24(Width(destination), Height(destination), nullptr);
    if (image24 == nullptr) return 1;
    if (module.ReadScaled24(path.c_str(), image24) != 0) {
      raster->FreeImage24(image24);
      return 1;
    }
    raster->PackedDibToImage32(image24, destination);
    raster->FreeImage24(image24);
    return 0;
  }
  int32_t err = 0;
  DibImage* whole = ReadWithModule(module, path, nullptr, &err);
  if (whole == nullptr) return err != 0 ? err : 1;
  raster->ScaleInto(whole, destination);
  raster->FreeImage32(whole);
  return 0;
}

DibImage* ReadVideoAtSize(ModuleTable& module, const std::string& path, ImageInfo* info,
                          int32_t width, int32_t height, int32_t fitMode, int32_t* err) {
  RasterServices* raster = Raster();
  ReaderHandle reader = OpenVideo(module, path);
  if (!reader || raster == nullptr) {
    SetErr(err, 1);
    return nullptr;
  }
  FillVideoInfo(*reader, info);
  FitRequestedSize(*info, width, height, fitMode);
  if (fitMode == 0) {
    SetErr(err, 0);
    return nullptr;
  }
  DibImage* result = raster->CreateImage32(width, height, nullptr);
  if (result == nullptr) {
    SetErr(err, 1);
    return nullptr;
  }
  // The frame a tenth of the way in.
  DibImage* frame = reader->GetFrame32(info->frameCount / 10, nullptr, err, 0);
  if (frame == nullptr) {
    raster->FreeImage32(result);
    SetErr(err, 1);
    return nullptr;
  }
  raster->ResampleInto(frame, result);
  raster->FreeImage32(frame);
  SetErr(err, 0);
  return result;
}

}  // namespace

void FitRequestedSize(const ImageInfo& info, int32_t& width, int32_t& height, int32_t& fitMode) {
  if (width == 0 && height == 0) fitMode = 0;
  if (fitMode == 0) return;
  // 64-bit intermediates: a large picture times a large request overflows 32 bits.
  const int64_t infoWidth = info.width;
  const int64_t infoHeight = info.height;
  int64_t w = width;
  int64_t h = height;
  if (infoWidth > 0 && infoHeight > 0) {
    // A side derived from the other leaves the given side limiting the fit.
    const bool widthGiven = h == 0, heightGiven = w == 0;
    if (h == 0) h = infoHeight * w / infoWidth;
    if (w == 0) w = infoWidth * h / infoHeight;
    const bool keepsOwnSize = fitMode == 3 && h >= infoHeight && w >= infoWidth;
    if (keepsOwnSize) {
      w = infoWidth;
      h = infoHeight;
    } else if ((fitMode == 1 || fitMode == 3) && !widthGiven && !heightGiven) {
      // The side that limits the fit keeps the box's value exactly; computing the
      // other side back from a truncated one would lose a pixel.
      if (const int64_t t = w * infoHeight / infoWidth; t < h) {
        h = t;
      } else if (const int64_t u = infoWidth * h / infoHeight; u < w) {
        w = u;
      }
    }
  }
  width = static_cast<int32_t>(std::max<int64_t>(w, 1));
  height = static_cast<int32_t>(std::max<int64_t>(h, 1));
}

int32_t GetImageInfo(const std::string& path, ImageInfo* info) {
  if (IsSpecialFile(path)) return 1;
  ModuleTable* module = FindModuleForFile(path);
  if (module == nullptr || info == nullptr) return 1;
  if (module->IsVideoFile(path.c_str()) == 0) return module->GetImageInfo(path.c_str(), info);
  ReaderHandle reader = OpenVideo(*module, path);
  if (!reader) return 1;
  FillVideoInfo(*reader, info);
  return 0;
}

DibImage* ReadImage(const std::string& path, DibImage* target, int32_t* err) {
  ModuleTable* module = IsSpecialFile(path) ? nullptr : FindModuleForFile(path);
  if (module == nullptr) {
    SetErr(err, 1);
    return nullptr;
  }
  return ReadWithModule(*module, path, target, err);
}

namespace {

// A reader/writer lock that lets a waiting writer in before new readers, so that a
// batch's workers writing one after another never keep the window's hand-over waiting.
class Gate {
 public:
  void lock_shared() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return !writing_ && waitingWriters_ == 0; });
    ++readers_;
  }
  void unlock_shared() {
    std::lock_guard<std::mutex> hold(lock_);
    if (--readers_ == 0) changed_.notify_all();
  }
  void lock() {
    std::unique_lock<std::mutex> hold(lock_);
    ++waitingWriters_;
    changed_.wait(hold, [&] { return !writing_ && readers_ == 0; });
    --waitingWriters_;
    writing_ = true;
  }
  void unlock() {
    std::lock_guard<std::mutex> hold(lock_);
    writing_ = false;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int64_t readers_ = 0;
  int64_t waitingWriters_ = 0;
  bool writing_ = false;
};

// Writes hold the gate shared; hand-overs, and writes that must hand over settings of
// their own, hold it alone, so that no write ever starts under another's settings.
struct Handed {
  Gate gate;
  WriterSettings settings;
};

Handed& TheHanded() {
  static Handed handed;
  return handed;
}

const WriterSettings::Record* RecordOf(const WriterSettings& settings, const ModuleTable* module) {
  for (const WriterSettings::Record& record : settings.records) {
    if (record.module == module) return &record;
  }
  return nullptr;
}

int32_t HandOver(const WriterSettings::Record& record) {
  return record.module->SetWriteSettings(record.inPointer ? record.pointer : record.bytes.data());
}

// Keeps `record` as the module's (or forgets the module's when null); the gate is held.
void Keep(ModuleTable* module, const WriterSettings::Record* record) {
  std::vector<WriterSettings::Record>& records = TheHanded().settings.records;
  std::erase_if(records, [&](const WriterSettings::Record& kept) { return kept.module == module; });
  if (record != nullptr) records.push_back(*record);
}

int32_t WriteWithModule(ModuleTable& module, const std::string& path, DibImage* image) {
  if (module.CanWrite32() == 1) return module.WriteImage32(path.c_str(), image);
  if (module.CanWrite24() == 0) return 1;
  RasterServices* raster = Raster();
  if (raster == nullptr) return 1;
  Image24* copy = raster->ToImage24(image);
  if (copy == nullptr) return 1;
  const int32_t status = module.WriteImage24(path.c_str(), copy);
  raster->FreeImage24(copy);
  return status;
}

}  // namespace

int32_t WriteImage(const std::string& path, DibImage* image) {
  ModuleTable* module = FindModuleForFile(path);
  if (module == nullptr || image == nullptr) return 1;
  std::shared_lock<Gate> hold(TheHanded().gate);
  return WriteWithModule(*module, path, image);
}

int32_t WriteImageWith(const std::string& path, DibImage* image, const WriterSettings& settings) {
  ModuleTable* module = FindModuleForFile(path);
  if (module == nullptr || image == nullptr) return 1;
  Handed& handed = TheHanded();
  const WriterSettings::Record* wanted = RecordOf(settings, module);
  // Settings that cannot be put back afterwards are not handed over: the write then
  // uses what the writer holds.
  const auto inForce = [&] {
    const WriterSettings::Record* now = RecordOf(handed.settings, module);
    return wanted == nullptr || now == nullptr || *now == *wanted;
  };
  {
    std::shared_lock<Gate> hold(handed.gate);
    if (inForce()) return WriteWithModule(*module, path, image);
  }
  std::unique_lock<Gate> hold(handed.gate);
  if (inForce()) return WriteWithModule(*module, path, image);
  const WriterSettings::Record standing = *RecordOf(handed.settings, module);
  HandOver(*wanted);
  const int32_t status = WriteWithModule(*module, path, image);
  HandOver(standing);
  return status;
}

WriterSettings HandedWriterSettings() {
  Handed& handed = TheHanded();
  std::shared_lock<Gate> hold(handed.gate);
  return handed.settings;
}

void HandOverWriterSettings(const WriterSettings& settings) {
  Handed& handed = TheHanded();
  std::unique_lock<Gate> hold(handed.gate);
  for (const WriterSettings::Record& record : settings.records) {
    if (record.module == nullptr) continue;
    HandOver(record);
    Keep(record.module, &record);
  }
}

DibImage* ReadAtSize(const std::string& path, ImageInfo* info, int32_t width, int32_t height,
                     int32_t fitMode, int32_t* err) {
  ModuleTable* module = IsSpecialFile(path) ? nullptr : FindModuleForFile(path);
  RasterServices* raster = Raster();
  if (module == nullptr || info == nullptr || raster == nullptr) {
    SetErr(err, 1);
    return nullptr;
  }
  if (module->CanMakeThumbnail() == 1) {
    return module->MakeThumbnail(path.c_str(), info, &width, &height, &fitMode, err);
  }
  if (module->IsVideoModule() == 1) {
    return ReadVideoAtSize(*module, path, info, width, height, fitMode, err);
  }
  const int32_t status = module->GetImageInfo(path.c_str(), info);
  if (status != 0) {
    SetErr(err, status);
    return nullptr;
  }
  FitRequestedSize(*info, width, height, fitMode);
  if (fitMode == 0) {
    SetErr(err, 0);
    return nullptr;
  }
  DibImage* result = raster->CreateImage32(width, height, nullptr);
  if (result == nullptr) {
    SetErr(err, 1);
    return nullptr;
  }
  const int32_t outcome = ReadIntoSize(*module, path, result);
  SetErr(err, outcome);
  if (outcome == 0) return result;
  raster->FreeImage32(result);
  return nullptr;
}

namespace {

// Hands `record` over and keeps it (or forgets the module's, when it is unknown).
int32_t HandOverAndKeep(const std::string& path, const WriterSettings::Record& record,
                        bool known) {
  ModuleTable* module = FindModuleForFile(path);
  if (module == nullptr) return 0;
  WriterSettings::Record kept = record;
  kept.module = module;
  std::unique_lock<Gate> hold(TheHanded().gate);
  const int32_t answer = HandOver(kept);
  Keep(module, known ? &kept : nullptr);
  return answer;
}

}  // namespace

int32_t SetWriteSettings(const std::string& path, const void* record, size_t bytes) {
  WriterSettings::Record kept;
  const auto* first = static_cast<const unsigned char*>(record);
  if (first != nullptr) kept.bytes.assign(first, first + bytes);
  return HandOverAndKeep(path, kept, record != nullptr);
}

int32_t SetWriteSettings(const std::string& path, const void* record) {
  WriterSettings::Record unknown;
  unknown.inPointer = true;
  unknown.pointer = record;
  return HandOverAndKeep(path, unknown, false);
}

// The placeholder names only select the module by their extension; no file is touched.
void SetGifColours(int32_t colours) {
  const int32_t record[1] = {colours};
  SetWriteSettings("c:\\d.gif", record, sizeof record);
}

void SetBmpBits(int32_t bits) {
  const int32_t record[1] = {bits};
  SetWriteSettings("c:\\d.bmp", record, sizeof record);
}

void SetPngSettings(int32_t colourMode, int32_t interlaced, int32_t fourth) {
  const int32_t record[4] = {colourMode, interlaced, 0, fourth};
  SetWriteSettings("c:\\b.png", record, sizeof record);
}

WriterSettings WithPngSettings(WriterSettings settings, int32_t colourMode, int32_t interlaced,
                               int32_t fourth) {
  ModuleTable* module = FindModuleForFile("c:\\b.png");
  if (module == nullptr) return settings;
  const int32_t values[4] = {colourMode, interlaced, 0, fourth};
  WriterSettings::Record record;
  record.module = module;
  const auto* first = reinterpret_cast<const unsigned char*>(values);
  record.bytes.assign(first, first + sizeof values);
  const auto same = std::find_if(settings.records.begin(), settings.records.end(),
                                 [&](const WriterSettings::Record& r) { return r.module == module; });
  if (same != settings.records.end()) {
    *same = record;
  } else {
    settings.records.push_back(record);
  }
  return settings;
}

void SetJpegQuality(int32_t quality) {
  // The quality travels as the pointer's own value.
  WriterSettings::Record record;
  record.inPointer = true;
  record.pointer = QualityAsRecord(quality);
  HandOverAndKeep("c:\\b.jpg", record, true);
}

void SetWebpSettings(int32_t quality, int32_t lossless) {
  const int32_t record[2] = {quality, lossless};
  SetWriteSettings("c:\\b.webp", record);
}

void SetAvifSettings(int32_t quality, int32_t speed) {
  const int32_t record[2] = {quality, speed};
  SetWriteSettings("c:\\b.avif", record);
}

}  // namespace velmora::host
