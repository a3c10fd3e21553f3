#include "app/state_files.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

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
      position_ = size_;
      return false;
    }
    position_ += count;
    return true;
  }

  bool ReadUint32(uint32_t* value) {
    uint8_t bytes[4];
    if (!Read(bytes, 4)) return false;
    *value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
             uint32_t{bytes[3]} << 24;
    return true;
  }

  bool Skip(int64_t count) {
    if (count < 0 || count > Remaining()) return false;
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
  if (!file.ReadUint32(&length)) return true;
  if (length > file.Remaining()) return false;
  const uint32_t kept = length < kMaxStateString ? length : kMaxStateString;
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
  selection->colour = value;
  for (int32_t* field : {&selection->styleIndex, &selection->secondStyleIndex,
                         &selection->effectFlags, &selection->secondEffectFlags}) {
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

}  // namespace velmora::app
