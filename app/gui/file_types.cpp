/*
 * Path and file-type helpers for the file dialogs and lists. They split a '/'-separated path into
 * folder, name and extension, turn '|'-separated filter strings into Qt name filters, take the
 * save filter and default extension from the output format table, and cache icons and type names
 * per extension. The extension helpers keep the dot and count a dot only when it lies in the last
 * path component.
 */
#include "app/gui/file_types.h"

#include <sys/stat.h>

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>
#include <cctype>

#include "app/job/output_formats.h"

namespace velmora::gui {
namespace {

// Where the file name starts: after the last '/'.
size_t NameStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Only '/' separates; a path without one is all name.
  return slash == std::string::npos ? 0 : slash + 1;
}

// Where the extension's dot is (within the file name), or npos.
size_t DotOf(const std::string& path) {
  const size_t start = NameStart(path);
  const size_t dot = path.rfind('.');
  // A dot inside a folder name does not count; e.g. 'a.b/readme' has no extension.
  return dot == std::string::npos || dot < start ? std::string::npos : dot;
}

}  // namespace

std::vector<FilterEntry> ParseFilter(const QString& filter) {
  std::vector<FilterEntry> entries;
  const QStringList pieces = filter.split('|');
  // Pieces come in description and pattern pairs, and an unpaired last piece is dropped; e.g.
  // 'JPEG|*.jpg;*.jpeg|PNG|*.png|' gives two entries.
  for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
    if (pieces[i].isEmpty()) break;  // the closing "|" ends the list
    FilterEntry entry;
    entry.description = pieces[i];
    for (const QString& pattern : pieces[i + 1].split(';')) {
      const QString trimmed = pattern.trimmed();
      // Spaces are trimmed, and blank patterns from doubled or trailing ';' are dropped.
      if (!trimmed.isEmpty()) entry.patterns.append(trimmed);
    }
    entries.push_back(entry);
  }
  return entries;
}

QStringList QtNameFilters(const std::vector<FilterEntry>& entries) {
  QStringList filters;
  for (const FilterEntry& entry : entries) {
    // E.g. 'JPEG' with '*.jpg' and '*.jpeg' becomes 'JPEG (*.jpg *.jpeg)'.
    filters.append(entry.description + " (" + entry.patterns.join(' ') + ")");
  }
  return filters;
}

std::vector<FilterEntry> OpenFilterEntries() {
  std::vector<FilterEntry> entries = ParseFilter(kOpenFilter);
  for (const FilterEntry& added : ParseFilter(kAddedOpenFilter)) {
    // An added entry's patterns also join the first entry unless its description starts with
    // 'Videos'. Every added entry is appended as well.
    if (!entries.empty() && !added.description.startsWith("Videos")) {
      entries.front().patterns.append(added.patterns);
    }
    entries.push_back(added);
  }
  return entries;
}

QString SaveFilter(int32_t formatIndex) {
  const job::OutputFormat* format = job::WindowFormat(formatIndex);
  // An unknown format index gives an empty filter.
  return format != nullptr ? format->saveFilter : QString();
}

QString SaveDefaultExtension(int32_t formatIndex) {
  const job::OutputFormat* format = job::WindowFormat(formatIndex);
  return format != nullptr ? format->name : QString();
}

QString WithDefaultExtension(const QString& path, int32_t formatIndex) {
  const QString extension = SaveDefaultExtension(formatIndex);
  // An empty path or an unknown format leaves the path unchanged.
  if (path.isEmpty() || extension.isEmpty()) return path;
  // A path with any extension keeps it, even one that is not the format's.
  if (!ExtensionOf(path.toStdString()).empty()) return path;
  return path + "." + extension;
}

const FileTypeCache::Entry& FileTypeCache::Lookup(const std::string& path) {
  // Lookups compare lowercased extensions, so 'a.JPG' and 'b.jpg' share one entry whose icon and
  // type came from the first path seen.
  const std::string extension = LowerCase(ExtensionOf(path));
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.extension == extension; });
  if (found != entries_.end()) return *found;
  const QFileInfo file(QString::fromStdString(path));
  const QIcon icon = QFileIconProvider().icon(file);
  Entry entry;
  entry.extension = extension;
  // Fixed to 16- and 32-pixel pixmaps when first cached.
  entry.smallIcon = QIcon(icon.pixmap(16, 16));
  entry.largeIcon = QIcon(icon.pixmap(32, 32));
  entry.typeName = QMimeDatabase().mimeTypeForFile(file).comment();
  entries_.push_back(std::move(entry));
  return entries_.back();
}

QIcon FileTypeCache::SmallIcon(const std::string& path) { return Lookup(path).smallIcon; }
QIcon FileTypeCache::LargeIcon(const std::string& path) { return Lookup(path).largeIcon; }
QString FileTypeCache::TypeName(const std::string& path) { return Lookup(path).typeName; }

bool FileExists(const std::string& path) {
  struct stat facts {};
  // An empty path is never passed to stat; any successful stat counts, directories included.
  return !path.empty() && stat(path.c_str(), &facts) == 0;
}

bool ExtensionMatches(const std::string& path, const std::string& extension) {
  // The caller's extension must be lowercase and include the dot; e.g. 'Photo.JPG' matches '.jpg'.
  return LowerCase(ExtensionOf(path)) == extension;
}

// Keeps the trailing slash; empty when the path has none.
std::string FolderOf(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string NameOf(const std::string& path) {
  const size_t start = NameStart(path);
  const size_t dot = DotOf(path);
  // Only the last dot splits; e.g. '/pics/holiday.2.jpg' gives 'holiday.2', and '.hidden' gives an
  // empty name.
  return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string NameWithExtension(const std::string& path) { return path.substr(NameStart(path)); }

std::string ExtensionOf(const std::string& path) {
  const size_t dot = DotOf(path);
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string LowerCase(std::string text) {
  // Cast through unsigned char because std::tolower is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace velmora::gui
