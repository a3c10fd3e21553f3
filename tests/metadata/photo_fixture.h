// Photos as cameras leave them, made in the test: a small picture written by the staged
// program, then EXIF (with GPS, a thumbnail and orientation 6), IPTC and XMP added by
// exiv2.
#pragma once

#include <lcms2.h>

#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <set>
#include <string>

#include "tests/pipeline/staged_install.h"

namespace velmora::testing {

inline void AddCameraMetadata(const std::string& path,
                              const std::string& dateTaken = "2019:07:14 18:30:05") {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  Exiv2::ExifData& exif = image->exifData();
  exif["Exif.Image.Make"] = "Corvid Optics";
  exif["Exif.Image.Artist"] = "Ada Painter";
  exif["Exif.Image.Copyright"] = "(c) 2019 Ada Painter";
  exif["Exif.Image.Orientation"] = uint16_t{6};
  exif["Exif.Image.DateTime"] = "2020:01:02 03:04:05";
  exif["Exif.Photo.DateTimeOriginal"] = dateTaken;
  exif["Exif.Photo.PixelXDimension"] = uint32_t{4000};
  exif["Exif.Photo.PixelYDimension"] = uint32_t{3000};
  exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
  Exiv2::URationalValue latitude;
  latitude.read("48/1 51/1 24/1");
  exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
  // A thumbnail of the whole uncropped picture.
  Exiv2::ExifThumb(exif).setJpegThumbnail(VELMORA_SOURCE_DIR
                                          "/tests/formats-lib/fixtures/jpeg/baseline.jpg");
  Exiv2::IptcData& iptc = image->iptcData();
  iptc["Iptc.Application2.Byline"] = "Ada Painter";
  iptc["Iptc.Application2.Copyright"] = "(c) 2019 Ada Painter";
  iptc["Iptc.Application2.City"] = "Lisbon";
  Exiv2::XmpData& xmp = image->xmpData();
  xmp["Xmp.dc.creator"] = "Ada Painter";
  xmp["Xmp.dc.rights"] = "(c) 2019 Ada Painter";
  xmp["Xmp.photoshop.City"] = "Lisbon";
  xmp["Xmp.tiff.Orientation"] = "6";
  image->writeMetadata();
}

// Every EXIF, IPTC and XMP key of the file (none when it has no metadata).
inline std::set<std::string> MetadataKeys(const std::string& path) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  std::set<std::string> keys;
  for (const auto& datum : image->exifData()) keys.insert(datum.key());
  for (const auto& datum : image->iptcData()) keys.insert(datum.key());
  for (const auto& datum : image->xmpData()) keys.insert(datum.key());
  return keys;
}

// The lcms built-in sRGB profile embedded in the file.
inline void EmbedSrgbProfile(const std::string& path) {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  Exiv2::DataBuf icc(static_cast<long>(size));
  cmsSaveProfileToMem(profile, icc.pData_, &size);
  cmsCloseProfile(profile);
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  image->setIccProfile(icc);
  image->writeMetadata();
}

}  // namespace velmora::testing
