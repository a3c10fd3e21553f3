// The part of the metadata code that needs exiv2 (and Little CMS for profile names). The
// programs open it as a codec library when a file's metadata is actually read or written;
// tests link it in.
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/metadata/metadata_backend.h"
#include "app/metadata/picture_metadata.h"

namespace velmora::metadata {
namespace {

// exiv2's XMP toolkit is not thread-safe by itself; the batch reads and writes from
// several workers. Its log goes nowhere: unreadable metadata is not the user's problem.
void SetUpExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    static std::recursive_mutex xmpMutex;
    Exiv2::XmpParser::initialize(
        [](void* data, bool lock) {
          auto* mutex = static_cast<std::recursive_mutex*>(data);
          if (lock)
            mutex->lock();
          else
            mutex->unlock();
        },
        &xmpMutex);
  });
}

std::optional<DateTime> DateFrom(const Exiv2::ExifData& exif, const char* key) {
  const auto found = exif.findKey(Exiv2::ExifKey(key));
  if (found == exif.end()) return std::nullopt;
  return ParseExifDate(found->toString());
}

std::optional<DateTime> DateTakenOf(const Exiv2::ExifData& exif) {
  if (auto original = DateFrom(exif, "Exif.Photo.DateTimeOriginal")) return original;
  return DateFrom(exif, "Exif.Image.DateTime");
}

std::optional<std::string> ProfileDescription(const Exiv2::DataBuf& icc) {
  if (icc.size_ <= 0 || icc.pData_ == nullptr) return std::nullopt;
  cmsHPROFILE profile = cmsOpenProfileFromMem(icc.pData_, static_cast<cmsUInt32Number>(icc.size_));
  if (profile == nullptr) return std::nullopt;
  std::optional<std::string> description;
  const cmsUInt32Number needed =
      cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", nullptr, 0);
  if (needed > 0 && needed < (1u << 20)) {
    std::string text(needed, '\0');
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text.data(), needed);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    if (!text.empty()) description = text;
  }
  cmsCloseProfile(profile);
  return description;
}

Exiv2::Image::AutoPtr OpenFile(const std::string& path) {
  SetUpExiv2();
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  if (image.get() == nullptr) throw Exiv2::Error(Exiv2::kerFileOpenFailed, path);
  image->readMetadata();
  return image;
}

// What `copyright` keeps: who made the picture, who owns it, and when it was made.
bool KeptForCopyright(const std::string& key) {
  static const char* const kKeys[] = {
      "Exif.Image.Artist",
      "Exif.Image.Copyright",
      "Exif.Image.DateTime",
      "Exif.Photo.DateTimeOriginal",
      "Exif.Photo.DateTimeDigitized",
      "Exif.Photo.SubSecTime",
      "Exif.Photo.SubSecTimeOriginal",
      "Exif.Photo.SubSecTimeDigitized",
      "Exif.Photo.OffsetTime",
      "Exif.Photo.OffsetTimeOriginal",
      "Exif.Photo.OffsetTimeDigitized",
      "Xmp.dc.creator",
      "Xmp.dc.rights",
      "Xmp.photoshop.DateCreated",
      "Xmp.xmp.CreateDate",
      "Xmp.xmp.ModifyDate",
      "Xmp.exif.DateTimeOriginal",
      "Xmp.exif.DateTimeDigitized",
      "Xmp.xmpRights.Marked",
      "Xmp.xmpRights.UsageTerms",
      "Xmp.xmpRights.WebStatement",
      "Iptc.Envelope.CharacterSet",
      "Iptc.Application2.Byline",
      "Iptc.Application2.Copyright",
      "Iptc.Application2.DateCreated",
      "Iptc.Application2.TimeCreated",
      "Iptc.Application2.DigitizationDate",
      "Iptc.Application2.DigitizationTime",
  };
  for (const char* kept : kKeys) {
    // XMP arrays and language alternatives carry their items under the same name.
    if (key == kept || (key.rfind(kept, 0) == 0 && key.size() > std::string_view(kept).size() &&
                        (key[std::string_view(kept).size()] == '[' ||
                         key[std::string_view(kept).size()] == '/'))) {
      return true;
    }
  }
  return false;
}

template <typename Data>
Data Selected(const Data& all, KeepMetadata keep) {
  if (keep == KeepMetadata::kAll) return all;
  Data kept;
  for (const auto& datum : all) {
    if (KeptForCopyright(datum.key())) kept.add(datum);
  }
  return kept;
}

// Sets `key` to `value` where the source had it (or always when `always`).
void SetLong(Exiv2::ExifData& exif, const char* key, uint32_t value, bool always) {
  const Exiv2::ExifKey exifKey(key);
  auto found = exif.findKey(exifKey);
  if (found == exif.end() && !always) return;
  if (found != exif.end()) exif.erase(found);
  if (std::string_view(key) == "Exif.Image.Orientation") {
    exif[key] = static_cast<uint16_t>(value);
  } else {
    exif[key] = value;
  }
}

void SetXmp(Exiv2::XmpData& xmp, const char* key, uint32_t value) {
  const auto found = xmp.findKey(Exiv2::XmpKey(key));
  if (found == xmp.end()) return;
  xmp[key] = std::to_string(value);
}

// The result is upright, of its own size, and has no small copy of the uncropped
// source inside.
void FitToResult(Exiv2::ExifData& exif, Exiv2::XmpData& xmp, uint32_t width, uint32_t height) {
  Exiv2::ExifThumb(exif).erase();
  SetLong(exif, "Exif.Image.Orientation", 1, true);
  SetLong(exif, "Exif.Photo.PixelXDimension", width, true);
  SetLong(exif, "Exif.Photo.PixelYDimension", height, true);
  SetLong(exif, "Exif.Image.ImageWidth", width, false);
  SetLong(exif, "Exif.Image.ImageLength", height, false);
  SetXmp(xmp, "Xmp.tiff.Orientation", 1);
  SetXmp(xmp, "Xmp.tiff.ImageWidth", width);
  SetXmp(xmp, "Xmp.tiff.ImageLength", height);
  SetXmp(xmp, "Xmp.exif.PixelXDimension", width);
  SetXmp(xmp, "Xmp.exif.PixelYDimension", height);
}

uint32_t Be32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// `count` bytes at `offset`, or none when the file ends first.
std::optional<std::string> ReadAt(std::ifstream& in, uint64_t offset, uint64_t count) {
  constexpr uint64_t kMostRead = uint64_t{16} << 20;  // no profile or Exif block is larger
  if (count > kMostRead) return std::nullopt;
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(count, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(count))) return std::nullopt;
  return bytes;
}

// The orientation tag of a bare Exif (TIFF) block, 0 when it has none.
int32_t TiffOrientation(const std::string& block) {
  try {
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(block.data()),
                              static_cast<uint32_t>(block.size()));
    const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (found != exif.end() && found->count() > 0) {
      const long value = found->toLong();
      if (value >= 1 && value <= 8) return static_cast<int32_t>(value);
    }
  } catch (...) {
  }
  return 0;
}

// A PNG's eXIf chunk, before or after the pixel data.
std::optional<std::string> PngExifBlock(std::ifstream& in) {
  uint64_t at = 8;
  for (int chunks = 0; chunks < 100000; ++chunks) {
    const auto head = ReadAt(in, at, 8);
    if (!head) return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(head->data());
    const uint32_t length = Be32(bytes);
    const std::string_view type(head->data() + 4, 4);
    if (type == "IEND") return std::nullopt;
    if (type == "eXIf") return ReadAt(in, at + 8, length);
    at += uint64_t{12} + length;
  }
  return std::nullopt;
}

// A PSD's embedded profile: image resource 1039 among the resources after the header
// and the colour mode data.
std::optional<std::string> PsdProfile(std::ifstream& in) {
  const auto modeLength = ReadAt(in, 26, 4);
  if (!modeLength) return std::nullopt;
  const uint64_t resourcesAt =
      30 + uint64_t{Be32(reinterpret_cast<const unsigned char*>(modeLength->data()))};
  const auto resourcesLength = ReadAt(in, resourcesAt, 4);
  if (!resourcesLength) return std::nullopt;
  const auto resources = ReadAt(
      in, resourcesAt + 4, Be32(reinterpret_cast<const unsigned char*>(resourcesLength->data())));
  if (!resources) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(resources->data());
  size_t at = 0;
  const size_t size = resources->size();
  while (size - at >= 12 && std::memcmp(p + at, "8BIM", 4) == 0) {
    const uint32_t id = uint32_t{p[at + 4]} << 8 | p[at + 5];
    size_t name = 1 + p[at + 6];  // a Pascal string padded to an even length
    name += name & 1;
    if (size - at - 6 < name + 4) return std::nullopt;
    const uint32_t length = Be32(p + at + 6 + name);
    const size_t data = at + 6 + name + 4;
    if (length > size - data) return std::nullopt;
    if (id == 1039) return resources->substr(data, length);
    at = data + length + (length & 1);
  }
  return std::nullopt;
}

// A HEIF or AVIF file's ICC profile: a "colr" property of kind "prof" or "rICC" in
// meta / iprp / ipco.
std::optional<std::string> HeifProfile(std::ifstream& in) {
  // Box bodies within `bytes` from `from` to `to`, by type.
  const auto find = [](const std::string& bytes, size_t from, size_t to,
                       std::string_view type) -> std::optional<std::pair<size_t, size_t>> {
    while (to > from && to - from >= 8) {
      const uint64_t length = Be32(reinterpret_cast<const unsigned char*>(bytes.data() + from));
      if (length < 8 || length > to - from) return std::nullopt;
      if (std::string_view(bytes.data() + from + 4, 4) == type)
        return std::pair{from + 8, static_cast<size_t>(from + length)};
      from += length;
    }
    return std::nullopt;
  };
  // The top-level boxes, read one header at a time: the meta box lies near the start.
  uint64_t at = 0;
  for (int boxes = 0; boxes < 64; ++boxes) {
    const auto head = ReadAt(in, at, 8);
    if (!head) return std::nullopt;
    const uint64_t length = Be32(reinterpret_cast<const unsigned char*>(head->data()));
    if (length < 8) return std::nullopt;  // 64-bit lengths are for the pixel data
    if (std::string_view(head->data() + 4, 4) != "meta") {
      at += length;
      continue;
    }
    const auto meta = ReadAt(in, at, length);
    if (!meta) return std::nullopt;
    const auto iprp = find(*meta, 12, meta->size(), "iprp");  // after the full box's flags
    if (!iprp) return std::nullopt;
    const auto ipco = find(*meta, iprp->first, iprp->second, "ipco");
    if (!ipco) return std::nullopt;
    size_t from = ipco->first;
    while (const auto colr = find(*meta, from, ipco->second, "colr")) {
      const std::string_view kind(meta->data() + colr->first,
                                  std::min<size_t>(4, colr->second - colr->first));
      if (kind == "prof" || kind == "rICC")
        return meta->substr(colr->first + 4, colr->second - colr->first - 4);
      from = colr->second;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// What exiv2 leaves out for some formats, read from the file's own structure: a PNG's
// eXIf orientation, the profiles of PSD, HEIF and AVIF files.
void AddStructureFacts(const std::string& path, PictureFacts& facts) {
  std::ifstream in(path, std::ios::binary);
  const auto signature = ReadAt(in, 0, 12);
  if (!signature) return;
  if (signature->compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    if (facts.orientation != 1) return;
    if (const auto block = PngExifBlock(in)) {
      if (const int32_t orientation = TiffOrientation(*block); orientation != 0)
        facts.orientation = orientation;
    }
    return;
  }
  if (facts.profileDescription) return;
  std::optional<std::string> profile;
  if (signature->compare(0, 4, "8BPS") == 0) {
    profile = PsdProfile(in);
  } else if (signature->compare(4, 4, "ftyp") == 0) {
    profile = HeifProfile(in);
  }
  if (profile && !profile->empty()) {
    facts.profileDescription = ProfileDescription(Exiv2::DataBuf(
        reinterpret_cast<const Exiv2::byte*>(profile->data()), static_cast<long>(profile->size())));
  }
}

PictureFacts ReadFactsWithExiv2(const std::string& path) {
  PictureFacts facts;
  try {
    Exiv2::Image::AutoPtr image = OpenFile(path);
    const Exiv2::ExifData& exif = image->exifData();
    facts.hasMetadata = !exif.empty() || !image->iptcData().empty() || !image->xmpData().empty();
    facts.dateTaken = DateTakenOf(exif);
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != exif.end() && orientation->count() > 0) {
      const long value = orientation->toLong();
      if (value >= 1 && value <= 8) facts.orientation = static_cast<int32_t>(value);
    }
    if (image->iccProfileDefined())
      facts.profileDescription = ProfileDescription(*image->iccProfile());
  } catch (...) {
    // Unreadable metadata is no metadata; the picture may still be fine.
  }
  AddStructureFacts(path, facts);
  return facts;
}

std::optional<DateTime> ReadDateWithExiv2(const std::string& path) {
  try {
    Exiv2::Image::AutoPtr image = OpenFile(path);
    return DateTakenOf(image->exifData());
  } catch (...) {
    return std::nullopt;
  }
}

bool AddWithExiv2(const std::string& source, KeepMetadata keep, std::string& bytes,
                  std::string& error) {
  if (keep == KeepMetadata::kNone) return true;
  try {
    Exiv2::Image::AutoPtr from = OpenFile(source);
    SetUpExiv2();
    Exiv2::Image::AutoPtr to = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(bytes.data()), static_cast<long>(bytes.size()));
    if (to.get() == nullptr) {
      error = "the written picture cannot take metadata";
      return false;
    }
    // Whatever the writer put there (a colour profile) stays.
    to->readMetadata();
    const int width = to->pixelWidth();
    const int height = to->pixelHeight();
    Exiv2::ExifData exif = Selected(from->exifData(), keep);
    Exiv2::IptcData iptc = Selected(from->iptcData(), keep);
    Exiv2::XmpData xmp = Selected(from->xmpData(), keep);
    if (width > 0 && height > 0) {
      FitToResult(exif, xmp, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    }
    to->setExifData(exif);
    to->setIptcData(iptc);
    to->setXmpData(xmp);
    to->writeMetadata();
    Exiv2::BasicIo& io = to->io();
    io.open();
    const long size = io.size();
    Exiv2::DataBuf written = io.read(size);
    io.close();
    if (written.size_ != size || size <= 0) {
      error = "the picture with its metadata could not be read back";
      return false;
    }
    bytes.assign(reinterpret_cast<const char*>(written.pData_), static_cast<size_t>(size));
    return true;
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = "the metadata could not be written";
  }
  return false;
}

const MetadataBackend kBackend{ReadFactsWithExiv2, ReadDateWithExiv2, AddWithExiv2};

}  // namespace
}  // namespace velmora::metadata

VELMORA_METADATA_BACKEND_ENTRY { return &velmora::metadata::kBackend; }
