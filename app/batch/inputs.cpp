/*
 * Turns command-line arguments and list files into InputItem records. AddInput stats a path and
 * either records one file under its base name or hands a folder to WalkFolder, which sorts each
 * level with NaturalLess and recurses when asked; AddListedInputs feeds each line of a list to
 * AddInput. Paths that cannot be opened or stat'ed go into the problems vector and the walk goes
 * on. InShard then splits the items across shards by StableHash of their relative path, so every
 * shard given the same inputs makes the same split.
 */
#include "app/batch/inputs.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace velmora::batch {
namespace {

std::string BaseName(const std::string& path) {
  // Trailing slashes are dropped first, so "a/b/" yields "b"; a lone "/" is kept as it is.
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.find_last_of('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The files of `folder` (and below with `recursive`), in natural order at each level,
// with their paths relative to the folder that was given.
void WalkFolder(const std::string& folder, const std::string& below, bool recursive, int depth,
                std::vector<InputItem>& items, std::vector<InputProblem>& problems) {
  // `below` is the path inside the given folder now being listed; at the top it is empty and the
  // folder itself is opened.
  const std::string here = below.empty() ? folder : Join(folder, below);
  DIR* dir = opendir(here.c_str());
  if (dir == nullptr) {
    problems.push_back({here, std::strerror(errno)});
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;  // ".", ".." and hidden files
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  // Sorting each level before recursing makes the order depth-first, with each folder's entries in
  // natural order, whatever order readdir returns them in.
  std::sort(names.begin(), names.end(), NaturalLess);
  for (const std::string& name : names) {
    const std::string relative = below.empty() ? name : below + "/" + name;
    const std::string path = Join(folder, relative);
    struct stat facts {};
    // stat follows symbolic links, so a link to a folder is walked like the folder; a failed stat
    // is recorded and the next name is tried.
    if (stat(path.c_str(), &facts) != 0) {
      problems.push_back({path, std::strerror(errno)});
      continue;
    }
    if (S_ISDIR(facts.st_mode)) {
      // Links may loop; a real collection is never this deep.
      if (recursive && depth < 64) WalkFolder(folder, relative, true, depth + 1, items, problems);
      continue;
    }
    // Devices, sockets, pipes and the like are skipped without a problem being recorded.
    if (!S_ISREG(facts.st_mode)) continue;
    // The subfolder is the folder-relative directory of the file, so outputs keep the tree.
    items.push_back({path, relative, below});
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -1, 0 or 1 as `a` sorts before, with or after `b`, ignoring case and leading zeros.
int NaturalCompare(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Example: "photo 2" against "photo 10" reaches the runs "2" and "10", and their lengths 1 and
    // 2 decide (-1). "a007" against "a7" skips the zeros, compares "7" with "7" and ends at 0.
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      const size_t startA = i, startB = j;
      while (i < a.size() && IsDigit(a[i])) ++i;
      while (j < b.size() && IsDigit(b[j])) ++j;
      // More digits without leading zeros is the larger number, whatever its length.
      if (i - startA != j - startB) return i - startA < j - startB ? -1 : 1;
      const int digits = a.compare(startA, i - startA, b, startB, j - startB);
      if (digits != 0) return digits < 0 ? -1 : 1;
      continue;
    }
    // The cast to unsigned char keeps std::tolower defined for bytes above 0x7f.
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[j]));
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  // When one name runs out first under these rules, the longer one sorts after.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
  const int order = NaturalCompare(a, b);
  // Names equal by NaturalCompare, such as "a007" and "a7", fall back to raw bytes, giving "a007"
  // first.
  return order != 0 ? order < 0 : a < b;
}

bool AddInput(const std::string& path, bool recursive, std::vector<InputItem>& items,
              std::vector<InputProblem>& problems) {
  struct stat facts {};
  if (stat(path.c_str(), &facts) != 0) {
    problems.push_back({path, std::strerror(errno)});
    // Only a path that cannot be stat'ed returns false; an unreadable folder still returns true
    // with its problem recorded.
    return false;
  }
  if (S_ISDIR(facts.st_mode)) {
    WalkFolder(path, "", recursive, 0, items, problems);
  } else {
    items.push_back({path, BaseName(path), ""});
  }
  return true;
}

void AddListedInputs(std::istream& list, bool recursive, std::vector<InputItem>& items,
                     std::vector<InputProblem>& problems) {
  std::string line;
  while (std::getline(list, line)) {
    // Drops the carriage return of lists saved with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Only a plain file adds exactly one item whose path is the line itself; a folder's entries
    // have paths joined below it.
    const size_t before = items.size();
    AddInput(line, recursive, items, problems);
    // A file named in a list is known by its line, so that shards of one list agree.
    if (items.size() == before + 1 && items.back().path == line) items.back().relative = line;
  }
}

uint64_t StableHash(const std::string& text) {
  // The 64-bit FNV-1a offset basis and prime; changing either would move items to other shards.
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

bool InShard(const InputItem& item, int32_t index, int32_t count) {
  // With no sharding every item belongs. With count 4, an item whose hash leaves remainder 1 goes
  // to shard 2, since index is 1-based.
  if (count <= 1) return true;
  return StableHash(item.relative) % static_cast<uint64_t>(count) ==
         static_cast<uint64_t>(index - 1);
}

}  // namespace velmora::batch
