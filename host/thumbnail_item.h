// A thumbnail of a file as a cache item: the request that names it (path, size, fit
// mode) and the record the read produced (file information and picture).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "host/abi/dib_image.h"
#include "host/abi/image_info.h"
#include "host/cache_item.h"

namespace velmora::host {

// Who is told when a thumbnail is ready: a window handle the poster understands.
using ThumbnailWindow = void*;

struct ThumbnailRequest {
  ThumbnailRequest* next = nullptr;
  int32_t fitMode = 0;
  int32_t width = 0;
  int32_t height = 0;
  char path[300] = {};
  int32_t extra = 0;
  ThumbnailWindow window = nullptr;
  uint32_t message = 0;
  intptr_t parameter = 0;

  // Copies the path, cut to what the record holds.
  void SetPath(std::string_view text);
};

struct ThumbnailRecord {
  ImageInfo info{};
  DibImage* picture = nullptr;
};

// Frees the record's picture through the raster services, then the record.
struct ThumbnailRecordDeleter {
  void operator()(ThumbnailRecord* record) const;
};
using ThumbnailRecordPtr = std::unique_ptr<ThumbnailRecord, ThumbnailRecordDeleter>;

// Reads the picture of a request into `info`; the host's read at size by default.
using ThumbnailReader = std::function<DibImage*(const ThumbnailRequest&, ImageInfo* info)>;
DibImage* ReadThumbnailThroughHost(const ThumbnailRequest& request, ImageInfo* info);

// CRC-32 as BZIP2 computes it: polynomial 0x04C11DB7, most significant bit first,
// start 0xFFFFFFFF, result inverted.
uint32_t Crc32Bzip2(const void* data, size_t length, uint32_t crc = 0xFFFFFFFFu);

class ThumbnailItem final : public CacheItem {
 public:
  static constexpr int32_t kTypeId = 4097;

  explicit ThumbnailItem(const ThumbnailRequest& request, ThumbnailReader reader = {});
  ~ThumbnailItem() override;

  int32_t TypeId() const override { return kTypeId; }
  // Over the upper-cased path, so names differing in case share a bucket; Equals tells
  // them apart, as they are two files here.
  uint32_t Hash() const override;
  int32_t SizeInBytes() const override;
  bool Equals(const CacheItem& other) const override;
  void Init() override;
  CacheItem* Clone(CacheItem* target) const override;
  int32_t Load() override;
  void Release() override;

  const ThumbnailRequest& Request() const { return request_; }
  const ThumbnailRecord& Record() const { return record_; }
  // A copy of the record with its own copy of the picture.
  ThumbnailRecordPtr CopyRecord() const;

 private:
  ThumbnailRequest request_;
  ThumbnailRecord record_;
  ThumbnailReader reader_;
};

}  // namespace velmora::host
