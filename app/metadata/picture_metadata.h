// The metadata a photo carries (EXIF, IPTC, XMP) as far as the program cares: the date
// it was taken, its orientation, its colour profile's name, and copying the blocks into
// a written result. Results carry none unless the job asks (a GPS position should never
// leave by accident). Nothing here throws: a file whose metadata cannot be read simply
// has none.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::metadata {

// How much of a source's metadata a result keeps.
enum class KeepMetadata : int32_t {
  kNone = 0,
  kAll = 1,
  kCopyright = 2,  // artist, copyright and the dates only
};

// "none", "all" or "copyright"; nothing for any other text.
std::optional<KeepMetadata> ParseKeepMetadata(std::string_view text);
const char* KeepMetadataName(KeepMetadata keep);

// A calendar date and time as the camera wrote it (local time of the camera, no zone).
struct DateTime {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

// "YYYY:MM:DD HH:MM:SS" (EXIF's form; trailing spaces or NULs allowed). Blank, zeroed
// or impossible dates ("0000:00:00 00:00:00", month 13, February 30) give nothing.
std::optional<DateTime> ParseExifDate(std::string_view text);
// "YYYY-MM-DDTHH:MM:SS".
std::string IsoText(const DateTime& date);
// The date as a point in time, reading its fields as UTC (as the date tokens print
// them back).
std::chrono::system_clock::time_point AsUtcTimePoint(const DateTime& date);

struct PictureFacts {
  std::optional<DateTime> dateTaken;              // DateTimeOriginal, else DateTime
  int32_t orientation = 1;                        // 1-8; 1 when absent or out of range
  std::optional<std::string> profileDescription;  // the embedded ICC profile's name
  bool hasMetadata = false;                       // any EXIF, IPTC or XMP at all
};

// What the file's metadata says; defaults when it has none or it cannot be read.
PictureFacts ReadPictureFacts(const std::string& path);

// The date the file's picture was taken, when its metadata records one.
std::optional<DateTime> ReadDateTaken(const std::string& path);

// Whether results of this file name's extension can carry metadata here (JPEG, PNG,
// WebP).
bool CarriesMetadata(const std::string& outputPath);

// Puts `source`'s metadata (as `keep` says) into `bytes`, a whole JPEG, PNG or WebP
// file: Orientation becomes 1, the pixel sizes become the picture's own and the EXIF
// thumbnail is dropped. A colour profile already in `bytes` stays. False with `error`
// (and `bytes` unchanged) when the source's metadata cannot be read or written there.
bool AddMetadata(const std::string& source, KeepMetadata keep, std::string& bytes,
                 std::string& error);

// Writes the picture to the path it is given; 0 on success.
using WritePictureFn = std::function<int32_t(const std::string& path)>;

// Writes a result at `output` with `source`'s metadata. Without metadata to add,
// `writePicture` writes `output` itself. Otherwise it writes a scratch file, the
// metadata is added in memory and the whole file replaces `output` atomically, so a
// failure never leaves a broken file nor removes an existing one. When the metadata
// cannot be added the picture is still delivered without it and `note` says why.
// Returns 0 when `output` was written.
int32_t WriteWithMetadata(const std::string& output, const std::string& source, KeepMetadata keep,
                          const WritePictureFn& writePicture, std::string* note);

}  // namespace velmora::metadata
