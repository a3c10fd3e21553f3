/*
 * Reads the start-up state files through a reader that measures the file first, so each stored
 * length is checked against the bytes really left before anything is read. The two shapes read are
 * string records and little-endian 32-bit values. The remembered folders go into one process-wide
 * object, and the style selection goes into the one the imaging side hands out. Recent pictures
 * are plain text, filtered on reading and written through a temporary file renamed over the old
 * one.
 */
#include "app/state_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/registry.h"

namespace velmora::app {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A read-only file whose size is known up front, so that lengths stored in it are
// checked against what is really there before anything is read or allocated.
class StateFile {
 public:
  // When opening or seeking fails, or ftell reports an error, the size stays zero, so every later
  // Read or Skip of a positive count fails.
  explicit StateFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (file_ && std::fseek(file_.get(), 0, SEEK_END) == 0) {
      const long size = std::ftell(file_.get());
      size_ = size > 0 ? size : 0;
      std::fseek(file_.get(), 0, SEEK_SET);
    }
  }

  bool IsOpen() const { return file_ != nullptr; }
  int64_t Remaining() const { return size_ - position_; }

  // Reads exactly `count` bytes, or nothing when fewer are left.
  bool Read(void* buffer, int64_t count) {
    if (count < 0 || count > Remaining()) return false;
    if (count > 0 && std::fread(buffer, 1, static_cast<size_t>(count), file_.get()) !=
                         static_cast<size_t>(count)) {
      // After a short read the stream position is unknown, so the file counts as used up and every
      // later read fails too.
      position_ = size_;
      return false;
    }
    position_ += count;
    return true;
  }

  bool ReadUint32(uint32_t* value) {
    uint8_t bytes[4];
    // Bytes assemble low first: 01 02 00 00 gives 0x00000201, that is 513.
    if (!Read(bytes, 4)) return false;
    *value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
             uint32_t{bytes[3]} << 24;
    return true;
  }

  bool Skip(int64_t count) {
    if (count < 0 || count > Remaining()) return false;
    // The check above keeps the seek inside the file, so an overlong string's tail is passed over
    // without a buffer.
    if (std::fseek(file_.get(), static_cast<long>(count), SEEK_CUR) != 0) return false;
    position_ += count;
    return true;
  }

 private:
  FilePtr file_;
  int64_t size_ = 0;
  int64_t position_ = 0;
};

// One string record. False when the record is not sound (its length runs past the end
// of the file); a missing length reads as an empty string.
bool ReadStringRecord(StateFile& file, std::string* text) {
  text->clear();
  uint32_t length = 0;
  // Only a missing length counts as sound. The string stays empty and the caller goes on, but its
  // next record finds no length either.
  if (!file.ReadUint32(&length)) return true;
  if (length > file.Remaining()) return false;
  // Example: a length of 300 keeps 259 bytes and skips the other 41; a length of 12 reads 12 and
  // skips none.
  const uint32_t kept = length < kMaxStateString ? length : kMaxStateString;
  // One byte longer than the longest kept string and zero-filled, so the text stays terminated
  // even when all 259 bytes are non-zero.
  char buffer[kMaxStateString + 1] = {};
  if (!file.Read(buffer, kept) || !file.Skip(length - kept)) return false;
  *text = buffer;  // stops at the first zero byte, as the record is a C string
  return true;
}

}  // namespace

RememberedFolders ReadRememberedFolders(const std::string& path) {
  RememberedFolders folders;
  StateFile file(path);
  if (!file.IsOpen()) return folders;
  for (std::string* text : {&folders.browseFolder, &folders.outputFolder, &folders.pickFolder}) {
    // This record's string is already cleared; the later ones keep their empty defaults.
    if (!ReadStringRecord(file, text)) break;
  }
  return folders;
}

void ReadStyleSelection(const std::string& path, imaging::StyleSelection* selection) {
  if (selection == nullptr) return;
  StateFile file(path);
  if (!file.IsOpen()) return;
  uint32_t value = 0;
  if (!file.ReadUint32(&value)) return;
  // The colour keeps all 32 bits unsigned, while the fields after it are reinterpreted as signed,
  // so FF FF FF FF becomes -1.
  selection->colour = value;
  for (int32_t* field : {&selection->styleIndex, &selection->secondStyleIndex,
                         &selection->effectFlags, &selection->secondEffectFlags}) {
    // Fields read before the first incomplete value are already set and stay set.
    if (!file.ReadUint32(&value)) return;
    *field = static_cast<int32_t>(value);
  }
}

RememberedFolders* GetRememberedFolders() {
  static RememberedFolders folders;
  return &folders;
}

void LoadRememberedFolders(const std::string& installFolder) {
  *GetRememberedFolders() = ReadRememberedFolders(installFolder + "/dirs data.stg");
}

void LoadStoredStyleSelection(const std::string& installFolder) {
  ReadStyleSelection(installFolder + "/thumbs.stg", imaging::GetStyleSelection());
}

std::string RecentFilesPath() {
  const std::string registry = RegistryFilePath();
  const size_t slash = registry.rfind('/');
  // A registry path without a slash puts the list in the current folder.
  const std::string folder = slash == std::string::npos ? "." : registry.substr(0, slash);
  return folder + "/Velmora Recent.txt";
}

std::vector<std::string> ReadRecentFiles(const std::string& path) {
  std::vector<std::string> list;
  std::ifstream in(path);
  std::string line;
  // The limit counts kept paths only, so skipped lines use up none of the ten places.
  while (list.size() < kRecentFileCount && std::getline(in, line)) {
    if (line.empty() || std::find(list.begin(), list.end(), line) != list.end()) continue;
    struct stat facts {};
    if (stat(line.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) continue;
    list.push_back(line);
  }
  return list;
}

std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& opened) {
  if (opened.empty()) return list;
  // Removing every copy first keeps the list free of repeats.
  list.erase(std::remove(list.begin(), list.end(), opened), list.end());
  list.insert(list.begin(), opened);
  if (list.size() > kRecentFileCount) list.resize(kRecentFileCount);
  return list;
}

bool WriteRecentFiles(const std::string& path, const std::vector<std::string>& list) {
  std::error_code error;
  const std::filesystem::path target(path);
  // A folder that cannot be made shows up below: the temporary file fails to open, the stream goes
  // bad and the function returns false.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    // A name with a line break in it would come back as two names.
    for (const std::string& file : list) {
      if (file.find('\n') == std::string::npos) out << file << '\n';
    }
    // Flushing before the check makes buffered write errors visible in the stream state. The block
    // closes the file before the rename.
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  // The rename swaps in the new list in one step, so a reader finds either the old list or the new
  // one.
  if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

}  // namespace velmora::app
