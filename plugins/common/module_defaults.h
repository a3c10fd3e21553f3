// A ModuleTable that supports nothing: every capability answers 0 and every
// operation fails. Format modules derive from it and override what they serve.
#pragma once

#include "host/abi/module_table.h"

namespace velmora::plugin {

// Capability queries answer 0 for no, while the int32_t operations answer 1 for failure.
// Overriding an operation leaves its matching Can query at 0, so a derived module overrides them
// in pairs.
class ModuleDefaults : public ModuleTable {
 public:
  // An empty string rather than null, so a caller can read the list without a check.
  const char* GetMoreExtensions() override { return ""; }
  int32_t Reserved3(int32_t) override { return 0; }
  int32_t IsVideoModule() override { return 0; }
  // Answers through the virtual IsVideoModule, so a module that overrides only that call claims
  // every file as video.
  int32_t IsVideoFile(const char*) override { return IsVideoModule(); }
  VideoReader* CreateVideoReader() override { return nullptr; }
  // Returns 1, the failure code of operations, unlike the queries above, where 0 means no.
  int32_t GetImageInfo(const char*, ImageInfo*) override { return 1; }
  Image24* ReadImage24(const char*, Image24*, int32_t* err, int32_t) override {
    return Fail<Image24>(err);
  }
  DibImage* ReadImage32(const char*, DibImage*, int32_t* err, int32_t) override {
    return Fail<DibImage>(err);
  }
  int32_t Reserved10(int32_t, int32_t, int32_t, int32_t) override { return 0; }
  int32_t CanRead24() override { return 0; }
  int32_t CanRead32() override { return 0; }
  int32_t Reserved13() override { return 0; }
  int32_t Reserved14(int32_t) override { return 0; }
  int32_t ReadScaled24(const char*, Image24*) override { return 1; }
  int32_t ReadScaled32(const char*, DibImage*) override { return 1; }
  int32_t CanReadScaled24() override { return 0; }
  int32_t CanReadScaled32() override { return 0; }
  DibImage* MakeThumbnail(const char*, ImageInfo*, int32_t*, int32_t*, int32_t*,
                          int32_t* err) override {
    return Fail<DibImage>(err);
  }
  int32_t CanMakeThumbnail() override { return 0; }
  int32_t WriteImage24(const char*, const Image24*) override { return 1; }
  int32_t WriteImage32(const char*, const DibImage*) override { return 1; }
  int32_t CanWrite24() override { return 0; }
  int32_t CanWrite32() override { return 0; }
  void Reserved25() override {}
  int32_t Reserved26() override { return 0; }
  // Accepts and ignores any record. It returns 0, as BmpModule's override does on every path.
  int32_t SetWriteSettings(const void*) override { return 0; }

 protected:
  // Shared failure path of the pointer-returning reads: it sets *err to 1 only when the caller
  // passed somewhere to put it, then returns a null of the requested type.
  template <typename T>
  static T* Fail(int32_t* err) {
    if (err != nullptr) *err = 1;
    return nullptr;
  }
};

}  // namespace velmora::plugin
