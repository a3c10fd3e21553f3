#include "imaging/styles/style_library.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace velmora::imaging {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Every process named the installation folder at start, but most commands never look at
// a style or a mask: the folders are kept and read on the first look at a list.
struct PendingFolders {
  std::mutex lock;
  std::atomic<bool> any{false};
  std::vector<std::string> styles, masks;
};

PendingFolders& Pending() {
  static auto* pending = new PendingFolders;
  return *pending;
}

void ReadStyles(const std::string& installFolder,
                std::vector<std::unique_ptr<ThumbnailStyle>>& list) {
  static const char* const kStyleFiles[] = {"rect.tbs", "srounded.tbs", "rounded.tbs",
                                            "crop corners.tbs"};
  for (const char* name : kStyleFiles) {
    const std::string path = installFolder + "/Styles/" + name;
    if (!IsRegularFile(path)) continue;
    if (auto style = LoadStyleFile(path)) list.push_back(std::move(style));
  }
}

void ReadMasks(const std::string& installFolder, std::vector<MaskEntry>& list) {
  const std::string folder = installFolder + "/Data/";
  if (IsRegularFile(folder + "rectangle.png")) {
    list.push_back({"rectangle", folder + "rectangle.png"});
  }
  for (int number = 0; number <= 128; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "shape%03d.png", number);
    if (IsRegularFile(folder + name)) list.push_back({name, folder + name});
  }
}

// The lists live until the process ends and are never destroyed: their pieces are freed
// through a raster-service library that may already be finalised at exit.
std::vector<std::unique_ptr<ThumbnailStyle>>& StyleStorage() {
  static auto* styles = new std::vector<std::unique_ptr<ThumbnailStyle>>;
  return *styles;
}

std::vector<MaskEntry>& MaskStorage() {
  static auto* masks = new std::vector<MaskEntry>;
  return *masks;
}

// Reads what was named so far; the workers of a batch may be the first to look.
void ReadPending() {
  PendingFolders& pending = Pending();
  if (!pending.any.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> hold(pending.lock);
  for (const std::string& folder : pending.styles) ReadStyles(folder, StyleStorage());
  for (const std::string& folder : pending.masks) ReadMasks(folder, MaskStorage());
  pending.styles.clear();
  pending.masks.clear();
  pending.any.store(false, std::memory_order_release);
}

}  // namespace

std::vector<std::unique_ptr<ThumbnailStyle>>& GetStyleList() {
  ReadPending();
  return StyleStorage();
}

std::vector<MaskEntry>& GetMaskList() {
  ReadPending();
  return MaskStorage();
}

void LoadStyles(const std::string& installFolder) {
  PendingFolders& pending = Pending();
  std::lock_guard<std::mutex> hold(pending.lock);
  pending.styles.push_back(installFolder);
  pending.any.store(true, std::memory_order_release);
}

void LoadMaskList(const std::string& installFolder) {
  PendingFolders& pending = Pending();
  std::lock_guard<std::mutex> hold(pending.lock);
  pending.masks.push_back(installFolder);
  pending.any.store(true, std::memory_order_release);
}

void ClearStyleLibrary() {
  {
    PendingFolders& pending = Pending();
    std::lock_guard<std::mutex> hold(pending.lock);
    pending.styles.clear();
    pending.masks.clear();
    pending.any.store(false, std::memory_order_release);
  }
  StyleStorage().clear();
  MaskStorage().clear();
}

}  // namespace velmora::imaging
