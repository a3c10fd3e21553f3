// The part of the metadata code that needs exiv2 (and Little CMS for profile names). The
// programs open it as a codec library when a file's metadata is actually read or written;
// tests link it in.
#include <lcms2.h>

#include <array>
#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string>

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
