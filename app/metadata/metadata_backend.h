// The table of the exiv2 part of the metadata code, handed out by its only export.
#pragma once

#include <optional>
#include <string>

#include "app/metadata/picture_metadata.h"

namespace velmora::metadata {

struct MetadataBackend {
  PictureFacts (*readFacts)(const std::string& path);
  std::optional<DateTime> (*readDateTaken)(const std::string& path);
  bool (*addMetadata)(const std::string& source, KeepMetadata keep, std::string& bytes,
                      std::string& error);
};

inline constexpr const char* kMetadataBackendName = "VelmoraMetadataBackend";
inline constexpr const char* kMetadataCodecFile = "System/codecs/libvelmora_metadata_codec.so";

}  // namespace velmora::metadata

#define VELMORA_METADATA_BACKEND_ENTRY                                                        \
  extern "C" __attribute__((visibility("default"))) const velmora::metadata::MetadataBackend* \
  VelmoraMetadataBackend()
