// Style templates from untrusted bytes: the reader must never read past the end, trust a
// length, or allocate for a rectangle the picture does not hold.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host/plugin_host.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_render.h"
#include "imaging/styles/style_settings.h"
#include "imaging/styles/thumbnail_style.h"

namespace {

std::string& FixturePath() {
  static std::string path;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  velmora::host::SetUpHost();
  velmora::host::ScanFolder(VELMORA_STAGE_DIR, "dmg");
  velmora::host::ScanFolder(std::string(VELMORA_STAGE_DIR) + "/System", "pio");
  const char* tmp = std::getenv("TMPDIR");
  FixturePath() = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-fuzz-style-" +
                  std::to_string(getpid()) + ".tbs";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  {
    std::ofstream out(FixturePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto style = imaging::LoadStyleFile(FixturePath());
  unlink(FixturePath().c_str());
  RasterServices* raster = host::Raster();
  if (!style || !raster) return 0;
  // Whatever was kept must also render without harm, with every effect.
  imaging::GetStyleList().push_back(std::move(style));
  imaging::GetStyleSelection()->styleIndex = 0;
  for (int32_t flags : {32, 48, 36, 34, 38}) {
    imaging::GetStyleSelection()->effectFlags = flags;
    DibImage* image = raster->CreateImage32(64, 48, nullptr);
    if (!image) break;
    raster->FillImage32(image, 0xFF808080);
    imaging::RenderStyle(image, 0xDCDCDC);
    raster->FreeImage32(image);
  }
  imaging::ClearStyleLibrary();
  return 0;
}
