// What the program knows about file names: the open dialog's filter, the save dialog's
// filter and default extension per output format, the type icons and names shown for a
// file (one cache entry per extension), and small path operations.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::gui {

// The open dialog's filter as the program states it: descriptions and pattern lists
// separated by "|" (patterns separated by ";" with stray spaces).
inline constexpr const char* kOpenFilter =
    "All Image Formats|*.bmp; *.jpeg; *.jpg; *.gif; *.tiff; *.tif; *.png; *.pcx; *.tga|"
    "Windows Bitmaps (*.bmp)|*.bmp|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
    "PSD (*.psd); TGA (*.tga)|*.tga; |PNG (*.png)|*.png; |PCX (*.pcx)|*.pcx; |"
    "TIFF (*.tiff; *.tif)|*.tif;*.tiff |GIF (*.gif)|*.gif;|";

// Entries for the formats read since, offered after the stated ones in the same style.
inline constexpr const char* kAddedOpenFilter =
    "WebP (*.webp)|*.webp|HEIC (*.heic;*.heif)|*.heic;*.heif|AVIF (*.avif)|*.avif|"
    "Videos (*.avi;*.mp4;*.mov;*.mkv;*.webm)|*.avi;*.mp4;*.mov;*.mkv;*.webm|";

struct FilterEntry {
  QString description;
  QStringList patterns;  // "*.tga", ... without empty pieces
};

// Splits a "description|patterns|..." filter into its entries. A trailing description
// without patterns is dropped.
std::vector<FilterEntry> ParseFilter(const QString& filter);

// The entries as name filters for a Qt file dialog: "description (patterns)". Shown with
// the dialog's details hidden, the user sees the descriptions exactly as written.
QStringList QtNameFilters(const std::vector<FilterEntry>& entries);

// What the open dialog offers: the stated entries in their order, then the added ones.
// The first ("All Image Formats") also lists the added picture formats, not the videos.
std::vector<FilterEntry> OpenFilterEntries();

// The save dialog for output format `formatIndex` (0 JPEG, 1 GIF, 2 PNG, 3 BMP, 4 TGA):
// one filter entry and a default extension without its dot; both empty outside 0 ... 4.
QString SaveFilter(int32_t formatIndex);
QString SaveDefaultExtension(int32_t formatIndex);
// The chosen save path with the default extension appended when the name has none.
QString WithDefaultExtension(const QString& path, int32_t formatIndex);

// Type icons and type names, one entry per lower-cased extension; an entry is made from
// the first file seen with that extension and kept for the cache's life.
class FileTypeCache {
 public:
  QIcon SmallIcon(const std::string& path);
  QIcon LargeIcon(const std::string& path);
  QString TypeName(const std::string& path);
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string extension;
    QIcon smallIcon;
    QIcon largeIcon;
    QString typeName;
  };
  const Entry& Lookup(const std::string& path);
  std::vector<Entry> entries_;
};

// Path operations ('/' separates folders).
// True when the file system knows the path (a folder counts).
bool FileExists(const std::string& path);
// True when the path's extension, lower-cased, equals `extension` (".jpg") exactly.
bool ExtensionMatches(const std::string& path, const std::string& extension);
// The folder of the path, ending in '/'; empty for a bare name.
std::string FolderOf(const std::string& path);
// The file name without its extension, and with it as written.
std::string NameOf(const std::string& path);
std::string NameWithExtension(const std::string& path);
// The extension with its dot as written (".JPG"); empty when the name has none.
std::string ExtensionOf(const std::string& path);
std::string LowerCase(std::string text);

}  // namespace velmora::gui
