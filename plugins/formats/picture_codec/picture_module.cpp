/*
 * Carries the read and write paths shared by every format built on PictureModule. Image info comes
 * from probing only the first kProbeBytes of a file. Reads load the whole file, run the format's
 * Decode into a Picture and hand it over as a DibImage or Image24. Writes turn the caller's block
 * into a Picture, run Encode and put the bytes in place through an AtomicFile. Results go back to
 * the host as 0 for success and 1 for failure.
 */
#include "plugins/formats/picture_codec/picture_module.h"

#include <cstdio>

#include "plugins/common/atomic_file.h"
#include "plugins/formats/picture_codec/file_bytes.h"

namespace velmora::formats::picture_codec {
namespace {

// Reports through the optional err (1 when result is null, else 0) and passes result through.
template <typename T>
T* Finish(T* result, int32_t* err) {
  if (err != nullptr) *err = result == nullptr ? 1 : 0;
  return result;
}

}  // namespace

int32_t PictureModule::GetImageInfo(const char* path, ImageInfo* info) {
  if (info == nullptr) return 1;
  const auto prefix = ReadFilePrefix(path, kProbeBytes);
  if (!prefix) return 1;
  const auto facts = Probe(prefix->bytes);
  if (!facts) return 1;
  info->width = facts->width;
  info->height = facts->height;
  info->bitsPerPixel = facts->bitsPerPixel;
  // Every picture read here counts as a single still frame.
  info->isVideo = 0;
  info->frameCount = 1;
  info->reserved1024 = 1024;
  info->reserved1 = 0;
  info->reserved2 = 0;
  return 0;
}

bool PictureModule::ReadPicture(const char* path, Picture& picture) const {
  const auto bytes = ReadFileBytes(path);
  const bool decoded = bytes && Decode(*bytes, picture);
  // Modules show no windows; their callers look for reasons on standard output.
  if (!picture.note.empty()) {
    std::fprintf(stdout, "%s\n", picture.note.c_str());
    std::fflush(stdout);
  }
  return decoded;
}

Image24* PictureModule::ReadImage24(const char* path, Image24* target, int32_t* err,
                                    int32_t rgbOrder) {
  Picture picture;
  // The type is spelled out because T cannot be deduced from nullptr.
  if (!ReadPicture(path, picture)) return Finish<Image24>(nullptr, err);
  return Finish(ToImage24(picture, raster(), target, rgbOrder), err);
}

DibImage* PictureModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                     int32_t rgbOrder) {
  Picture picture;
  if (!ReadPicture(path, picture)) return Finish<DibImage>(nullptr, err);
  return Finish(ToDibImage(picture, raster(), target, rgbOrder), err);
}

bool PictureModule::WritePicture(const char* path, const Picture& picture) const {
  if (path == nullptr || !CanEncode()) return false;
  const std::vector<uint8_t> bytes = Encode(picture);
  if (bytes.empty()) return false;
  plugin::AtomicFile file(path);
  // The short-circuit makes Commit run only after the whole write has succeeded.
  return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

int32_t PictureModule::WriteImage24(const char* path, const Image24* image) {
  Picture picture;
  if (!FromImage24(image, picture)) return 1;
  return WritePicture(path, picture) ? 0 : 1;
}

int32_t PictureModule::WriteImage32(const char* path, const DibImage* image) {
  Picture picture;
  if (!FromDibImage(image, picture)) return 1;
  return WritePicture(path, picture) ? 0 : 1;
}

}  // namespace velmora::formats::picture_codec
