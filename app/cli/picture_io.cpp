#include "app/cli/picture_io.h"

#include "app/cli/command.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"

namespace velmora::cli {

DibImage* ReadPicture(const std::string& path) {
  if (host::FindModuleForFile(path) == nullptr) {
    PrintError(path + ": no module reads files of this type");
    return nullptr;
  }
  int32_t err = 0;
  DibImage* picture = host::ReadImage(path, nullptr, &err);
  if (picture == nullptr) PrintError(path + ": cannot read the picture");
  return picture;
}

bool WritePicture(const std::string& path, DibImage* picture) {
  ModuleTable* module = host::FindModuleForFile(path);
  bool written = false;
  if (module == nullptr || (module->CanWrite32() == 0 && module->CanWrite24() == 0)) {
    PrintError(path + ": no module writes files of this type");
  } else if (host::WriteImage(path, picture) != 0) {
    PrintError(path + ": cannot write the picture");
  } else {
    written = true;
  }
  if (RasterServices* raster = host::Raster(); raster != nullptr) raster->FreeImage32(picture);
  return written;
}

}  // namespace velmora::cli
