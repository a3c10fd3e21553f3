#include "imaging/styles/style_library.h"

#include <sys/stat.h>

#include <cstdio>

namespace velmora::imaging {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// The lists live until the process ends and are never destroyed: their pieces are freed
// through a raster-service library that may already be finalised at exit.
std::vector<std::unique_ptr<ThumbnailStyle>>& GetStyleList() {
  static auto* styles = new std::vector<std::unique_ptr<ThumbnailStyle>>;
  return *styles;
}

std::vector<MaskEntry>& GetMaskList() {
  static auto* masks = new std::vector<MaskEntry>;
  return *masks;
}

void LoadStyles(const std::string& installFolder) {
  static const char* const kStyleFiles[] = {"rect.tbs", "srounded.tbs", "rounded.tbs",
                                            "crop corners.tbs"};
  for (const char* name : kStyleFiles) {
    const std::string path = installFolder + "/Styles/" + name;
    if (!IsRegularFile(path)) continue;
    if (auto style = LoadStyleFile(path)) GetStyleList().push_back(std::move(style));
  }
}

void LoadMaskList(const std::string& installFolder) {
  const std::string folder = installFolder + "/Data/";
  if (IsRegularFile(folder + "rectangle.png")) {
    GetMaskList().push_back({"rectangle", folder + "rectangle.png"});
  }
  for (int number = 0; number <= 128; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "shape%03d.png", number);
    if (IsRegularFile(folder + name)) GetMaskList().push_back({name, folder + name});
  }
}

void ClearStyleLibrary() {
  GetStyleList().clear();
  GetMaskList().clear();
}

}  // namespace velmora::imaging
