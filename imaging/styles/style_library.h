// The styles and masks shipped in the installation folder, read once, on the first look
// at either list after start-up named the folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imaging/styles/thumbnail_style.h"

namespace velmora::imaging {

struct MaskEntry {
  std::string name;  // "rectangle", or the file name such as "shape007.png"
  std::string path;
};

// Loaded styles in load order; the style index of the selection counts in this list.
std::vector<std::unique_ptr<ThumbnailStyle>>& GetStyleList();
// Available mask pictures; the mask index counts in this list.
std::vector<MaskEntry>& GetMaskList();

// Both loaders take the installation folder (app::GetInstallFolder() at start-up). They
// only note it: the files are read on the next call of GetStyleList or GetMaskList, which
// is safe from several threads.

// Appends "Styles/rect.tbs", "srounded.tbs", "rounded.tbs", "crop corners.tbs" of the
// installation folder, in that order, each only if it exists.
void LoadStyles(const std::string& installFolder);

// Appends "Data/rectangle.png" first, then "Data/shape000.png" ... "shape128.png",
// each only if it exists.
void LoadMaskList(const std::string& installFolder);

// Empties both lists (tests).
void ClearStyleLibrary();

}  // namespace velmora::imaging
