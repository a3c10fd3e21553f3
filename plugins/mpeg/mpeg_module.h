// The file-format module of the MPEG library: a video module whose readers decode
// MPEG-1 and MPEG-2 files; it reads nothing as a still picture.
#pragma once

#include "plugins/common/module_defaults.h"
#include "plugins/common/single_module_library.h"

namespace velmora::formats::mpeg {

class MpegModule final : public plugin::ModuleDefaults {
 public:
  // context is where the library keeps what the host gave it at initialisation.
  explicit MpegModule(const plugin::HostContext* context = nullptr) : context_(context) {}
  void SetContext(const plugin::HostContext* context) { context_ = context; }

  const char* GetExtensions() override { return ".mpg"; }
  const char* GetMoreExtensions() override { return ".mpeg .dat"; }
  const char* GetDescription() override { return "MPEG (Motion Pictures Experts Group)"; }
  int32_t IsVideoModule() override { return 1; }
  VideoReader* CreateVideoReader() override;

 private:
  const plugin::HostContext* context_;
};

}  // namespace velmora::formats::mpeg
