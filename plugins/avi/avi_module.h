// The file-format module of the AVI library: a video module for the containers
// FFmpeg's libraries demux (AVI, MP4/MOV, Matroska/WebM); it reads nothing as a still
// picture.
#pragma once

#include "plugins/common/module_defaults.h"
#include "plugins/common/single_module_library.h"

namespace velmora::formats::avi {

inline constexpr const char* kAviExtensions = ".avi .mp4 .mov .m4v .mkv .webm";
inline constexpr const char* kAviDescription = "AVI, MP4, QuickTime, Matroska and WebM video";

class AviModule final : public plugin::ModuleDefaults {
 public:
  explicit AviModule(const plugin::HostContext* context = nullptr) : context_(context) {}
  void SetContext(const plugin::HostContext* context) { context_ = context; }

  const char* GetExtensions() override { return kAviExtensions; }
  const char* GetDescription() override { return kAviDescription; }
  int32_t IsVideoModule() override { return 1; }
  VideoReader* CreateVideoReader() override;

 private:
  const plugin::HostContext* context_;
};

}  // namespace velmora::formats::avi
