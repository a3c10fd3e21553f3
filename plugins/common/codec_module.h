// A module whose heavy code lives in a private codec library beside the plug-in
// (codecs/<file> under the plug-in's own folder). The plug-in itself answers what the
// host asks at start-up (extensions, description, capabilities) from a fixed record and
// opens the codec library on the first call that touches a file, so that a process that
// never meets such a file never maps the big libraries behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "plugins/common/module_defaults.h"
#include "plugins/common/single_module_library.h"

namespace velmora::plugin {

// What the plug-in answers without its codec. The codec's module must answer the same;
// a test compares them.
struct CodecDescription {
  const char* codecFile = nullptr;  // file name under codecs/ next to the plug-in
  const char* extensions = "";
  const char* description = "";
  int32_t isVideo = 0;
  int32_t canRead32 = 0;
  int32_t canMakeThumbnail = 0;
  int32_t canWrite32 = 0;
  size_t settingsBytes = 0;  // size of the write-settings record kept until the codec opens
};

// The codec library's only export: the real module, made on the first call.
using OpenCodecFn = ModuleTable* (*)(const HostContext* context);
inline constexpr const char* kOpenCodecName = "VelmoraOpenCodec";

class CodecModule final : public ModuleDefaults {
 public:
  explicit CodecModule(const CodecDescription& description) : description_(description) {}
  void SetContext(const HostContext* context) { context_ = context; }

  const char* GetExtensions() override { return description_.extensions; }
  const char* GetDescription() override { return description_.description; }
  int32_t IsVideoModule() override { return description_.isVideo; }
  int32_t CanRead32() override { return description_.canRead32; }
  int32_t CanMakeThumbnail() override { return description_.canMakeThumbnail; }
  int32_t CanWrite32() override { return description_.canWrite32; }

  VideoReader* CreateVideoReader() override;
  int32_t GetImageInfo(const char* path, ImageInfo* info) override;
  Image24* ReadImage24(const char* path, Image24* target, int32_t* err, int32_t rgbOrder) override;
  DibImage* ReadImage32(const char* path, DibImage* target, int32_t* err,
                        int32_t rgbOrder) override;
  int32_t ReadScaled24(const char* path, Image24* wanted) override;
  int32_t ReadScaled32(const char* path, DibImage* wanted) override;
  DibImage* MakeThumbnail(const char* path, ImageInfo* info, int32_t* width, int32_t* height,
                          int32_t* fitMode, int32_t* err) override;
  int32_t WriteImage24(const char* path, const Image24* image) override;
  int32_t WriteImage32(const char* path, const DibImage* image) override;
  int32_t SetWriteSettings(const void* record) override;

  // The codec's module, opened on first use; null (with the reason printed on standard
  // output, where the host collects the libraries' reasons) when it can't be opened.
  ModuleTable* Codec();

 private:
  void Open();

  CodecDescription description_;
  const HostContext* context_ = nullptr;
  std::once_flag opened_;
  ModuleTable* codec_ = nullptr;  // set once, under settingsLock_
  std::string failure_;
  std::mutex settingsLock_;
  bool settingsKept_ = false;
  unsigned char settings_[32] = {};
};

}  // namespace velmora::plugin

// Every codec library defines exactly this, with default visibility.
#define VELMORA_CODEC_ENTRY_POINT(context)                                                  \
  extern "C" __attribute__((visibility("default"))) velmora::ModuleTable* VelmoraOpenCodec( \
      const velmora::plugin::HostContext* context)
