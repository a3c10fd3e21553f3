/*
 * Forwards each file call from the host to a module that lives in a separate codec library, which
 * is loaded at most once, on the first such call. Codec runs Open under a once flag. Open finds
 * the library under codecs/ in the plug-in's own folder, looks up its single entry point and asks
 * it for the module. Write settings that arrive earlier are kept and handed to that module before
 * codec_ is set.
 */
#include "plugins/common/codec_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace velmora::plugin {
namespace {

// The folder of the library this code was linked into (the plug-in), from the loader.
std::string OwnFolder() {
  // dladdr on a function of this library names the shared object it was loaded from. For
  // "/opt/app/plugins/avi.so" the result is "/opt/app/plugins", and a bare file name yields ".".
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr)
    return {};
  std::string path = info.dli_fname;
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

void CodecModule::Open() {
  const std::string path = OwnFolder() + "/codecs/" + description_.codecFile;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror gives the loader's reason; without one, only the path is reported.
    const char* why = dlerror();
    failure_ =
        std::string("cannot open the codec library: ") + (why != nullptr ? why : path.c_str());
    return;
  }
  // Never closed: pictures, readers and the module itself point into it until exit.
  auto open = reinterpret_cast<OpenCodecFn>(dlsym(handle, kOpenCodecName));
  if (open == nullptr) {
    failure_ = path + " has no " + kOpenCodecName;
    return;
  }
  ModuleTable* made = open(context_);
  if (made == nullptr) {
    failure_ = path + " made no module";
    return;
  }
  // Kept settings are applied and codec_ is set under one lock. A concurrent SetWriteSettings then
  // either finds codec_ null, and its copy is applied here, or finds codec_ set and forwards the
  // record itself. Either way, no settings are lost.
  const std::lock_guard lock(settingsLock_);
  if (settingsKept_) made->SetWriteSettings(settings_);
  codec_ = made;
}

ModuleTable* CodecModule::Codec() {
  // call_once makes concurrent first callers wait for a single Open. A failed Open is never
  // retried, so the same reason is printed again on every later call.
  std::call_once(opened_, [this] { Open(); });
  if (codec_ == nullptr) {
    std::printf("%s\n", failure_.c_str());
    std::fflush(stdout);
  }
  return codec_;
}

VideoReader* CodecModule::CreateVideoReader() {
  ModuleTable* codec = Codec();
  return codec != nullptr ? codec->CreateVideoReader() : nullptr;
}

int32_t CodecModule::GetImageInfo(const char* path, ImageInfo* info) {
  ModuleTable* codec = Codec();
  return codec != nullptr ? codec->GetImageInfo(path, info) : 1;
}

Image24* CodecModule::ReadImage24(const char* path, Image24* target, int32_t* err,
                                  int32_t rgbOrder) {
  ModuleTable* codec = Codec();
  return codec != nullptr ? codec->ReadImage24(path, target, err, rgbOrder) : Fail<Image24>(err);
}

DibImage* CodecModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                   int32_t rgbOrder) {
  ModuleTable* codec = Codec();
  return codec != nullptr ? codec->ReadImage32(path, target, err, rgbOrder) : Fail<DibImage>(err);
}

int32_t CodecModule::ReadScaled24(const char* path, Image24* wanted) {
  ModuleTable* codec = Codec();
  return codec != nullptr ? codec->ReadScaled24(path, wanted) : 1;
}

int32_t CodecModule::ReadScaled32(const char* path, DibImage* wanted) {
  ModuleTable* codec = Codec();
  return codec != nullptr ? codec->ReadScaled32(path, wanted) : 1;
}

DibImage* CodecModule::MakeThumbnail(const char* path, ImageInfo* info, int32_t* width,
                                     int32_t* height, int32_t* fitMode, int32_t* err) {
  ModuleTable* codec = Codec();
  return codec != nullptr ? codec->MakeThumbnail(path, info, width, height, fitMode, err)
                          : Fail<DibImage>(err);
}

int32_t CodecModule::WriteImage24(const char* path, const Image24* image) {
  ModuleTable* codec = Codec();
  return codec != nullptr ? codec->WriteImage24(path, image) : 1;
}

int32_t CodecModule::WriteImage32(const char* path, const DibImage* image) {
  ModuleTable* codec = Codec();
  return codec != nullptr ? codec->WriteImage32(path, image) : 1;
}

int32_t CodecModule::SetWriteSettings(const void* record) {
  // Programs hand every writer its settings at start; that alone must not open the codec.
  if (description_.settingsBytes == 0 || record == nullptr ||
      description_.settingsBytes > sizeof settings_)
    return 0;
  // A record wider than the 32-byte buffer, or sent to a codec with no settings, is ignored and
  // reported as success (0).
  ModuleTable* codec = nullptr;
  {
    const std::lock_guard lock(settingsLock_);
    std::memcpy(settings_, record, description_.settingsBytes);
    settingsKept_ = true;
    codec = codec_;
  }
  return codec != nullptr ? codec->SetWriteSettings(record) : 0;
}

}  // namespace velmora::plugin
