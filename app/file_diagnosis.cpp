#include "app/file_diagnosis.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/library_reasons.h"
#include "host/plugin_host.h"

namespace velmora::app {
namespace {

struct Signature {
  const char* kind;
  size_t offset;
  std::string bytes;
  const char* extensions;  // the extensions such data usually carries
};

const std::vector<Signature>& Signatures() {
  using namespace std::string_literals;
  static const std::vector<Signature> signatures = {
      {"JPEG", 0, "\xFF\xD8\xFF"s, ".jpg .jpeg .jpe .jfif"},
      {"PNG", 0, "\x89PNG\r\n\x1A\n"s, ".png"},
      {"GIF", 0, "GIF8"s, ".gif"},
      {"BMP", 0, "BM"s, ".bmp .dib"},
      {"TIFF", 0, "II*\0"s, ".tif .tiff"},
      {"TIFF", 0, "MM\0*"s, ".tif .tiff"},
      {"PSD", 0, "8BPS"s, ".psd"},
      {"icon", 0, "\0\0\1\0"s, ".ico"},
      {"WebP", 8, "WEBP"s, ".webp"},
      {"AVI", 8, "AVI "s, ".avi"},
      {"MPEG", 0, "\0\0\1\xBA"s, ".mpg .mpeg .dat .vob"},
      {"MPEG", 0, "\0\0\1\xB3"s, ".mpg .mpeg .m1v .m2v"},
      {"HEIF or MP4", 4, "ftyp"s, ".heic .heif .avif .mp4 .mov"},
      {"PDF", 0, "%PDF"s, ".pdf"},
      {"ZIP", 0, "PK\3\4"s, ".zip"},
  };
  return signatures;
}

std::string LowerExtension(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const size_t dot = name.find_last_of('.');
  std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

bool ListHolds(const std::string& list, const std::string& extension) {
  size_t start = 0;
  while (start < list.size()) {
    const size_t end = std::min(list.find(' ', start), list.size());
    if (list.compare(start, end - start, extension) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string ReadBytes(const std::string& path, std::streamoff offset, size_t count) {
  std::ifstream in(path, std::ios::binary);
  if (offset < 0) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    offset = std::max<std::streamoff>(0, size + offset);
  }
  in.seekg(offset);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// Whether data of a kind whose end is marked stops before its end marker.
bool LacksItsEnd(const std::string& kind, const std::string& path) {
  const std::string tail = ReadBytes(path, -16, 16);
  if (kind == "JPEG") return tail.find("\xFF\xD9") == std::string::npos;
  if (kind == "PNG") return tail.find("IEND") == std::string::npos;
  if (kind == "GIF") return tail.empty() || tail.back() != ';';
  return false;
}

// Printable characters, line ends and tabs only (UTF-8 letters count as printable):
// a note, a list or a web page saved under a picture's name.
bool LooksLikeText(const std::string& path) {
  const std::string head = ReadBytes(path, 0, 512);
  if (head.empty()) return false;
  return std::all_of(head.begin(), head.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x20 && byte != 0x7F) || byte == '\n' || byte == '\r' || byte == '\t';
  });
}

// The kind of data the file holds when its extension says the same; empty otherwise.
std::string KindNamedRight(const std::string& path) {
  const std::string kind = SniffContent(path);
  if (kind.empty()) return kind;
  const std::string extension = LowerExtension(path);
  for (const Signature& signature : Signatures()) {
    if (kind == signature.kind && ListHolds(signature.extensions, extension)) return kind;
  }
  return "";
}

std::string ErrnoText(int error) {
  switch (error) {
    case ENOENT:
      return "no such file";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENOTDIR:
      return "a part of the path is not a folder";
    default:
      return std::strerror(error);
  }
}

}  // namespace

std::string SniffContent(const std::string& path) {
  const std::string head = ReadBytes(path, 0, 16);
  for (const Signature& signature : Signatures()) {
    if (head.size() >= signature.offset + signature.bytes.size() &&
        head.compare(signature.offset, signature.bytes.size(), signature.bytes) == 0) {
      return signature.kind;
    }
  }
  return "";
}

std::string DescribeUnreadable(const std::string& path) {
  struct stat facts {};
  if (stat(path.c_str(), &facts) != 0) return ErrnoText(errno);
  if (S_ISDIR(facts.st_mode)) return "a folder, not a picture";
  if (!S_ISREG(facts.st_mode)) return "not a regular file";
  if (access(path.c_str(), R_OK) != 0) return ErrnoText(errno);
  if (facts.st_size == 0) return "an empty file";
  const std::string extension = LowerExtension(path);
  const std::string kind = SniffContent(path);
  const std::string named =
      extension.empty() ? "a file without an extension" : "a " + extension + " file";
  if (!kind.empty()) {
    for (const Signature& signature : Signatures()) {
      if (kind == signature.kind && ListHolds(signature.extensions, extension)) {
        if (LacksItsEnd(kind, path)) return "truncated: the " + kind + " data ends early";
        if (host::FindModuleForFile(path) == nullptr) return "no module reads " + kind + " files";
        // The reader knows better than a guess when it named what it refuses.
        if (std::string reason = ReportedReason(path); !reason.empty()) return reason;
        return "damaged or unsupported " + kind + " data";
      }
    }
    return kind + " data in " + named;
  }
  if (host::FindModuleForFile(path) == nullptr) return "no module reads files of this type";
  if (LooksLikeText(path)) return "text, not a picture";
  return "not a picture: its content is of no known picture format";
}

std::string DescribeIncomplete(const std::string& path) {
  const std::string kind = KindNamedRight(path);
  if (!kind.empty() && LacksItsEnd(kind, path))
    return "truncated: the " + kind + " data ends early";
  return "";
}

std::string DescribeFailedWrite(const std::string& path, int writeError) {
  namespace fs = std::filesystem;
  struct stat facts {};
  if (stat(path.c_str(), &facts) == 0) {
    if (S_ISDIR(facts.st_mode)) return "a folder is in the way";
    if (!S_ISREG(facts.st_mode))
      return "not a regular file (a device, FIFO or socket), left as it is";
    if (access(path.c_str(), W_OK) != 0) return ErrnoText(errno);
  }
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (stat(folder.c_str(), &facts) != 0) {
    return errno == ENOENT ? "no such folder: " + folder.string() : ErrnoText(errno);
  }
  if (!S_ISDIR(facts.st_mode)) return folder.string() + " is not a folder";
  if (access(folder.c_str(), W_OK | X_OK) != 0) return "permission denied in " + folder.string();
  // Permission bits do not tell everything (a read-only mount, /proc, a full disk):
  // creating a file there, as the writer does, gets the system's own answer.
  std::string probe = (folder / ".velmora-probe-XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0) return std::strerror(errno);
  close(fd);
  unlink(probe.c_str());
  // Only errors of writing itself: anything else left in errno may be stale.
  for (const int error : {ENOSPC, EDQUOT, EIO, EFBIG, EROFS, EACCES, EPERM}) {
    if (writeError == error) return std::strerror(writeError);
  }
  return "the writer failed";
}

std::string DescribeUnwritable(const std::string& path) { return DescribeFailedWrite(path, 0); }

}  // namespace velmora::app
