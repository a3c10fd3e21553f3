// The start-up sequence, in its fixed order. Steps that need a window (the skin
// control, built-in pictures, control classes, the main window itself) belong to the
// desktop program and run there, after this.
#include "app/startup.h"

#include <malloc.h>

#include <mutex>

#include "app/fatal_exit.h"
#include "app/install_folder.h"
#include "app/job_settings.h"
#include "app/metadata/picture_metadata.h"
#include "app/state_files.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/dates/date_tokens.h"
#include "imaging/styles/style_library.h"
#include "imaging/watermark/icon_module.h"

namespace velmora::app {

void StartUp() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Rows, strips and small pictures of a few hundred kilobytes come and go many times
    // in a render. Served from the heap and kept there when freed, their memory is
    // reused; mapped afresh each time, every page of it is a new fault. Pictures of
    // 4 MiB and more keep their own mappings.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 1 << 20);

    // Steps 1-3: the settings objects took their defaults when they were constructed.

    // A photo's file date is the day it was taken, where it says so.
    imaging::dates::SetDateTakenReader([](const std::string& path) {
      const auto taken = metadata::ReadDateTaken(path);
      return taken ? std::optional(metadata::AsUtcTimePoint(*taken)) : std::nullopt;
    });

    // Step 4: the remembered folders. This is the first look at the registry: without
    // an installation folder the process ends here.
    LoadRememberedFolders(GetInstallFolder());

    // Step 5 (skin control hosting) has no counterpart without a window.

    // Step 6: the plug-in host.
    host::SetUpHost();

    // Steps 7-9: the installation folder's raster-service library first, so that the
    // format libraries of System/ find the raster services at their initialisation.
    const std::string installFolder = GetInstallFolder();
    if (installFolder.empty()) EndProcessWithError("Error: Can't find installation path!");
    const std::string pluginsFolder = GetPluginsFolder();
    if (pluginsFolder.empty()) EndProcessWithError("Error: Can't find plugins folder!");
    host::ScanFolder(installFolder, "dmg");
    host::ScanFolder(pluginsFolder, "pio");
    // Icon files are still pictures, but no library reads them: the icon reader does.
    imaging::watermark::RegisterIconModule();

    // Steps 10-11 (built-in pictures) belong to the desktop program.

    // Step 12: preview box, target size and output naming defaults; empty source list.
    SetStartupJobDefaults();

    // Step 13: style templates.
    imaging::LoadStyles(installFolder);

    // Step 14 (control classes) belongs to the desktop program.

    // Step 15: the mask list.
    imaging::LoadMaskList(installFolder);

    // Step 16: the stored style selection.
    LoadStoredStyleSelection(installFolder);

    // Step 17: the BMP writer writes 24 bits per pixel.
    host::SetBmpBits(24);

    // Step 19, as far as it concerns the writers: the main window hands over the JPEG
    // quality, the PNG defaults and the GIF colour count when it is built. Headless
    // runs get the same values here.
    host::SetJpegQuality(95);
    host::SetPngSettings(2, 0, 1);
    host::SetGifColours(256);
  });
}

}  // namespace velmora::app
