#include "app/metadata/picture_metadata.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "app/metadata/metadata_backend.h"
#include "plugins/common/atomic_file.h"

// Defined where the exiv2 part is linked in (the tests); the programs open it instead.
extern "C" const velmora::metadata::MetadataBackend* VelmoraMetadataBackend() __attribute__((weak));

namespace velmora::metadata {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return Lower(path.substr(dot));
}

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr std::array<int32_t, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The exiv2 part: linked in, or the codec library in the installation folder next to the
// program, opened on the first file whose metadata is read or written. Null, with the
// reason said once, when it can't be opened: such files then read as without metadata.
const MetadataBackend* Backend() {
  static const MetadataBackend* const backend = []() -> const MetadataBackend* {
    if (VelmoraMetadataBackend != nullptr) return VelmoraMetadataBackend();
    Dl_info info{};
    std::string path = kMetadataCodecFile;
    if (dladdr(reinterpret_cast<void*>(&ParseExifDate), &info) != 0 && info.dli_fname != nullptr) {
      const std::string program = info.dli_fname;
      const size_t slash = program.find_last_of('/');
      if (slash != std::string::npos) path = program.substr(0, slash + 1) + path;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // never closed
    using Entry = const MetadataBackend* (*)();
    const auto entry =
        handle != nullptr ? reinterpret_cast<Entry>(dlsym(handle, kMetadataBackendName)) : nullptr;
    if (entry == nullptr) {
      const char* why = dlerror();
      std::fprintf(stderr, "velmora: metadata is not read or written: %s\n",
                   why != nullptr ? why : path.c_str());
      return nullptr;
    }
    return entry();
  }();
  return backend;
}

uint32_t BigEndian32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// False only when the file plainly holds no metadata, so that the common plain picture
// doesn't open exiv2: a JPEG without APP1, APP2 and APP13 segments before its scan, a PNG
// none of whose chunks carries EXIF, IPTC, XMP or a profile, and BMP and GIF, which hold
// none that exiv2 reads.
bool MayCarryMetadata(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;  // exiv2 couldn't open it either
  unsigned char head[8] = {};
  const size_t got = std::fread(head, 1, sizeof head, file);
  bool may = true;
  if (got >= 2 &&
      (std::memcmp(head, "BM", 2) == 0 || (got >= 4 && std::memcmp(head, "GIF8", 4) == 0))) {
    may = false;
  } else if (got >= 4 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) {
    // JPEG: EXIF and XMP live in APP1, IPTC in APP13 and the profile in APP2, all before
    // the first scan.
    may = true;
    if (std::fseek(file, 2, SEEK_SET) == 0) {
      unsigned char marker[4];
      while (std::fread(marker, 1, sizeof marker, file) == sizeof marker && marker[0] == 0xff) {
        const int code = marker[1];
        if (code == 0xe1 || code == 0xe2 || code == 0xed) break;
        if (code == 0xda) {  // start of scan: nothing of the kind came before
          may = false;
          break;
        }
        const long length = long{marker[2]} << 8 | marker[3];
        if (length < 2 || std::fseek(file, length - 2, SEEK_CUR) != 0) break;
      }
    }
  } else if (got == 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) {
    may = true;  // unless the walk below reaches IEND past plain chunks only
    unsigned char chunk[8];
    while (std::fread(chunk, 1, sizeof chunk, file) == sizeof chunk) {
      const uint32_t length = BigEndian32(chunk);
      const std::string_view type(reinterpret_cast<const char*>(chunk + 4), 4);
      if (type == "eXIf" || type == "iCCP" || length > 0x7fffffffu) break;
      if (type == "IEND") {
        may = false;
        break;
      }
      long skip = static_cast<long>(length) + 4;
      if (type == "iTXt" || type == "tEXt" || type == "zTXt") {
        // exiv2 takes metadata only from the text chunks of these keywords; the rest
        // (software, dates, comments) are no metadata to it.
        char keyword[80] = {};
        const size_t want = std::min<size_t>(length, sizeof keyword - 1);
        if (std::fread(keyword, 1, want, file) != want) break;
        const std::string_view key(keyword);
        if (key.substr(0, 16) == "Raw profile type" || key == "XML:com.adobe.xmp") break;
        skip -= static_cast<long>(want);
      }
      if (std::fseek(file, skip, SEEK_CUR) != 0) break;
    }
  }
  std::fclose(file);
  return may;
}

}  // namespace

std::optional<KeepMetadata> ParseKeepMetadata(std::string_view text) {
  if (text == "none") return KeepMetadata::kNone;
  if (text == "all") return KeepMetadata::kAll;
  if (text == "copyright") return KeepMetadata::kCopyright;
  return std::nullopt;
}

const char* KeepMetadataName(KeepMetadata keep) {
  switch (keep) {
    case KeepMetadata::kAll:
      return "all";
    case KeepMetadata::kCopyright:
      return "copyright";
    case KeepMetadata::kNone:
      break;
  }
  return "none";
}

std::optional<DateTime> ParseExifDate(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (text.size() != 19) return std::nullopt;
  static constexpr std::string_view kShape = "dddd:dd:dd dd:dd:dd";
  for (size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  const auto number = [&](size_t at, size_t length) {
    int32_t value = 0;
    for (size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  DateTime date{number(0, 4),  number(5, 2),  number(8, 2),
                number(11, 2), number(14, 2), number(17, 2)};
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month) || date.hour > 23 || date.minute > 59 ||
      date.second > 60) {
    return std::nullopt;
  }
  return date;
}

std::string IsoText(const DateTime& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.year, date.month, date.day,
                date.hour, date.minute, date.second);
  return text;
}

std::chrono::system_clock::time_point AsUtcTimePoint(const DateTime& date) {
  using namespace std::chrono;
  const sys_days day = year{date.year} / month{static_cast<unsigned>(date.month)} /
                       std::chrono::day{static_cast<unsigned>(date.day)};
  return time_point_cast<system_clock::duration>(day + hours{date.hour} + minutes{date.minute} +
                                                 seconds{date.second});
}

PictureFacts ReadPictureFacts(const std::string& path) {
  if (!MayCarryMetadata(path)) return {};
  const MetadataBackend* backend = Backend();
  return backend != nullptr ? backend->readFacts(path) : PictureFacts{};
}

std::optional<DateTime> ReadDateTaken(const std::string& path) {
  if (!MayCarryMetadata(path)) return std::nullopt;
  const MetadataBackend* backend = Backend();
  return backend != nullptr ? backend->readDateTaken(path) : std::nullopt;
}

bool CarriesMetadata(const std::string& outputPath) {
  const std::string extension = Extension(outputPath);
  return extension == ".jpg" || extension == ".jpeg" || extension == ".jpe" ||
         extension == ".png" || extension == ".webp";
}

bool AddMetadata(const std::string& source, KeepMetadata keep, std::string& bytes,
                 std::string& error) {
  if (keep == KeepMetadata::kNone) return true;
  const MetadataBackend* backend = Backend();
  if (backend == nullptr) {
    error = "the metadata library could not be opened";
    return false;
  }
  return backend->addMetadata(source, keep, bytes, error);
}

int32_t WriteWithMetadata(const std::string& output, const std::string& source, KeepMetadata keep,
                          const WritePictureFn& writePicture, std::string* note) {
  if (keep == KeepMetadata::kNone || !CarriesMetadata(output) ||
      !ReadPictureFacts(source).hasMetadata) {
    return writePicture(output);
  }
  // The writer chooses its format by the extension, so the scratch file keeps it.
  const char* folder = std::getenv("TMPDIR");
  std::string scratch = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                        "/velmora-metadata-XXXXXX" + Extension(output);
  const int fd = mkstemps(scratch.data(), static_cast<int>(Extension(output).size()));
  if (fd < 0) {
    if (note != nullptr) *note = "no scratch file for the metadata; written without it";
    return writePicture(output);
  }
  close(fd);
  const int32_t written = writePicture(scratch);
  std::string bytes;
  if (written != 0 || !ReadWholeFile(scratch, bytes)) {
    unlink(scratch.c_str());
    // The writer's own failure report belongs to the destination the user named.
    return writePicture(output);
  }
  unlink(scratch.c_str());
  std::string error;
  std::string withMetadata = bytes;
  if (AddMetadata(source, keep, withMetadata, error)) {
    bytes.swap(withMetadata);
  } else if (note != nullptr) {
    *note = "metadata not kept (" + error + ")";
  }
  plugin::AtomicFile file(output);
  if (!file.IsOpen() || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) return 1;
  return 0;
}

}  // namespace velmora::metadata
