/*
 * Backs each thumbnail cache item. The request is the key: it is hashed case-blind over the path
 * plus its four numbers, and compared exactly. The record is what Load produced through the reader
 * given at construction or, by default, the host's read at size. Every picture is copied and freed
 * through the raster services, so copies come out null while none are loaded. Clone and CopyRecord
 * give the copy its own picture, so each holder frees only its own.
 */
#include "host/thumbnail_item.h"

#include <algorithm>
#include <cstring>

#include "host/drawing_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"

namespace velmora::host {
namespace {

DibImage* CopyPicture(const DibImage* picture) {
  RasterServices* raster = Raster();
  return picture && raster ? raster->CopyImage32(picture, nullptr) : nullptr;
}

// Nulls the caller's pointer even when no raster services exist, so a second call never frees the
// same picture twice.
void FreePicture(DibImage*& picture) {
  if (picture && Raster()) Raster()->FreeImage32(picture);
  picture = nullptr;
}

// Feeds the value's four bytes low byte first, so the hash does not depend on the machine's byte
// order.
uint32_t CrcOfWord(uint32_t crc, int32_t value) {
  const auto word = static_cast<uint32_t>(value);
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
      static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
  return Crc32Bzip2(bytes, 4, crc);
}

}  // namespace

void ThumbnailRequest::SetPath(std::string_view text) {
  // Keeps one byte for the terminator: a 400-character text stores only its first 299.
  const size_t length = std::min(text.size(), sizeof path - 1);
  std::memcpy(path, text.data(), length);
  path[length] = '\0';
}

void ThumbnailRecordDeleter::operator()(ThumbnailRecord* record) const {
  if (!record) return;
  FreePicture(record->picture);
  delete record;
}

DibImage* ReadThumbnailThroughHost(const ThumbnailRequest& request, ImageInfo* info) {
  int32_t err = 0;
  DibImage* picture =
      ReadAtSize(request.path, info, request.width, request.height, request.fitMode, &err);
  // Only 32-bit results are laid over the checkerboard; info is read here, so callers pass a real
  // ImageInfo.
  if (picture && info->bitsPerPixel == 32) LayOverCheckerboard(picture);
  return picture;
}

uint32_t Crc32Bzip2(const void* data, size_t length, uint32_t crc) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      // Each byte is shifted through the top of the register, and the polynomial is XORed in
      // whenever a one falls out.
      for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      t[i] = c;
    }
    return t;
  }();
  // `crc` is the running register; the caller inverts the final value.
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < length; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
  return crc;
}

ThumbnailItem::ThumbnailItem(const ThumbnailRequest& request, ThumbnailReader reader)
    : request_(request), reader_(std::move(reader)) {
  request_.next = nullptr;
  // Re-terminates the copied path, so Hash and Equals can scan it to its NUL without running past
  // the array.
  request_.path[sizeof request_.path - 1] = '\0';
}

ThumbnailItem::~ThumbnailItem() { FreePicture(record_.picture); }

uint32_t ThumbnailItem::Hash() const {
  char upper[sizeof request_.path];
  size_t length = 0;
  for (; request_.path[length]; ++length) {
    const char c = request_.path[length];
    // Only ASCII a to z are raised; other bytes, UTF-8 included, go into the hash as they are.
    upper[length] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  uint32_t crc = Crc32Bzip2(upper, length);
  crc = CrcOfWord(crc, request_.extra);
  crc = CrcOfWord(crc, request_.width);
  crc = CrcOfWord(crc, request_.height);
  crc = CrcOfWord(crc, request_.fitMode);
  return ~crc;
}

int32_t ThumbnailItem::SizeInBytes() const {
  const DibImage* picture = record_.picture;
  // An item without a picture still counts 380 bytes. With one it is 420 plus four bytes a pixel,
  // so 100 by 80 pixels give 32420, capped at INT32_MAX.
  if (!picture) return 380;
  const int64_t pixels = static_cast<int64_t>(picture->header.width) * picture->header.height;
  return static_cast<int32_t>(std::min<int64_t>(420 + 4 * pixels, INT32_MAX));
}

bool ThumbnailItem::Equals(const CacheItem& other) const {
  if (other.TypeId() != kTypeId) return false;
  const ThumbnailRequest& theirs = static_cast<const ThumbnailItem&>(other).request_;
  return std::strcmp(request_.path, theirs.path) == 0 && request_.extra == theirs.extra &&
         request_.fitMode == theirs.fitMode && request_.width == theirs.width &&
         request_.height == theirs.height;
}

void ThumbnailItem::Init() {
  FreePicture(record_.picture);
  record_ = ThumbnailRecord{};
}

CacheItem* ThumbnailItem::Clone(CacheItem* target) const {
  ThumbnailItem* copy = nullptr;
  if (target) {
    // A target of another type is refused with null and left untouched.
    if (target->TypeId() != kTypeId) return nullptr;
    copy = static_cast<ThumbnailItem*>(target);
    // Release frees the target's old picture before its request and reader are overwritten.
    copy->Release();
    copy->request_ = request_;
    copy->reader_ = reader_;
  } else {
    copy = new ThumbnailItem(request_, reader_);
  }
  copy->record_.info = record_.info;
  copy->record_.picture = CopyPicture(record_.picture);
  return copy;
}

int32_t ThumbnailItem::Load() {
  FreePicture(record_.picture);
  record_.info = ImageInfo{};
  record_.picture = reader_ ? reader_(request_, &record_.info)
                            : ReadThumbnailThroughHost(request_, &record_.info);
  // 0 for a picture, 1 when the reader gave none; the record then keeps whatever info the reader
  // filled in.
  return record_.picture ? 0 : 1;
}

void ThumbnailItem::Release() {
  FreePicture(record_.picture);
  record_ = ThumbnailRecord{};
  request_ = ThumbnailRequest{};
}

ThumbnailRecordPtr ThumbnailItem::CopyRecord() const {
  ThumbnailRecordPtr copy(new ThumbnailRecord);
  copy->info = record_.info;
  copy->picture = CopyPicture(record_.picture);
  return copy;
}

}  // namespace velmora::host
