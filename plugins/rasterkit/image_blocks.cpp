/*
 * Allocates, sizes and copies picture blocks, each a header followed by its pixel bytes in one
 * allocation. Blocks of kLargeBlock bytes or more are first tried in large pages and recorded in a
 * process-wide list, so FreeBlock can tell them from calloc blocks and release each the matching
 * way. Every new block starts zeroed. Sizes pass IsAllowedImageSize before any allocation, and the
 * count and byte helpers return 0 for null or negative sizes, so the get, set and copy helpers
 * then move nothing. The Prepare functions reuse a given target by rewriting its header.
 */
#include "plugins/rasterkit/image_blocks.h"


#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "host/abi/dib_header.h"
#include "plugins/common/large_pages.h"

namespace velmora::rasterkit {

namespace {

// Large pictures live in memory of their own, in 2 MiB pages where the system offers
// them: the first touch of every 4 KiB page is a fault of its own, which for a
// full-size photograph or video frame costs more than the work done on its pixels.
constexpr size_t kLargeBlock = size_t{4} << 20;

// One mapped region, kept with the length the mapper reported, since the unmap needs both.
struct LargeBlock {
  void* start;
  size_t length;
};

// `lock` guards `blocks`; `count` mirrors its size so it can be read without the lock.
struct LargeBlocks {
  std::mutex lock;
  std::vector<LargeBlock> blocks;
  std::atomic<size_t> count{0};  // lets the free of a small block skip the lock
};

// The first call builds the registry; a function-local static is initialised exactly once, even
// when threads race.
LargeBlocks& Large() {
  static auto* large = new LargeBlocks;  // never destroyed: blocks may be freed at exit
  return *large;
}

// Fresh anonymous memory is zeroed, as calloc's is. Null when the system refuses.
void* MapLargeBlock(size_t bytes) {
  size_t length = 0;
  // The length the mapper reports is what gets stored for the later unmap.
  void* block = plugin::MapLargePages(bytes, &length);
  if (block == nullptr) return nullptr;
  LargeBlocks& large = Large();
  const std::lock_guard<std::mutex> hold(large.lock);
  large.blocks.push_back({block, length});
  // Published while still holding the lock; this release store pairs with the acquire load in
  // UnmapLargeBlock.
  large.count.store(large.blocks.size(), std::memory_order_release);
  return block;
}

// True when the block was a large one, now unmapped.
bool UnmapLargeBlock(void* block) {
  LargeBlocks& large = Large();
  // With no large blocks recorded, the block must come from calloc, so the lock and the search are
  // skipped.
  if (large.count.load(std::memory_order_acquire) == 0) return false;
  size_t length = 0;
  {
    const std::lock_guard<std::mutex> hold(large.lock);
    const auto found = std::find_if(large.blocks.begin(), large.blocks.end(),
                                    [&](const LargeBlock& b) { return b.start == block; });
    if (found == large.blocks.end()) return false;
    length = found->length;
    *found = large.blocks.back();
    large.blocks.pop_back();
    large.count.store(large.blocks.size(), std::memory_order_release);
  }
  // Unmapped after the lock is released, so other allocations and frees are not held up by the
  // system call.
  plugin::UnmapLargePages(block, length);
  return true;
}

// Zeroed memory: a picture made without pixels never exposes stale bytes.
void* AllocateBlock(size_t bytes) {
  // Requests of 4 MiB or more try large pages first; if the mapping fails, they fall back to
  // calloc.
  if (bytes >= kLargeBlock) {
    if (void* block = MapLargeBlock(bytes)) return block;
  }
  return std::calloc(1, bytes);
}

bool ValidSize(int32_t width, int32_t height) {
  // Header sizes are signed, so negative ones are turned away before the allowed-size check.
  return width >= 0 && height >= 0 && IsAllowedImageSize(width, height);
}

}  // namespace

DibImage* NewImage32(int64_t width, int64_t height) {
  // Checked before the byte count is formed. A 100 × 50 picture needs the header plus 20000 pixel
  // bytes.
  if (!IsAllowedImageSize(width, height)) return nullptr;
  auto* image = static_cast<DibImage*>(
      AllocateBlock(sizeof(BitmapInfoHeader) + static_cast<size_t>(4 * width * height)));
  if (image == nullptr) return nullptr;
  // The size check has passed, so both sizes fit the header's 32-bit fields.
  InitHeader32(image, static_cast<int32_t>(width), static_cast<int32_t>(height));
  return image;
}

Image24* NewImage24(int64_t width, int64_t height) {
  if (!IsAllowedImageSize(width, height)) return nullptr;
  auto* image = static_cast<Image24*>(
      AllocateBlock(sizeof(BitmapInfoHeader) + static_cast<size_t>(Row24Bytes(width) * height)));
  if (image == nullptr) return nullptr;
  InitHeader24(image, static_cast<int32_t>(width), static_cast<int32_t>(height));
  return image;
}

MaskImage* NewMask(int64_t width, int64_t height) {
  if (!IsAllowedImageSize(width, height)) return nullptr;
  auto* mask = static_cast<MaskImage*>(
      AllocateBlock(sizeof(MaskImage) + static_cast<size_t>(MaskRowBytes(width) * height)));
  if (mask == nullptr) return nullptr;
  mask->width = static_cast<int32_t>(width);
  mask->height = static_cast<int32_t>(height);
  return mask;
}

void FreeBlock(void* block) {
  // Null is ignored; large blocks are unmapped and every other block goes back to free.
  if (block == nullptr || UnmapLargeBlock(block)) return;
  std::free(block);
}

void InitHeader32(DibImage* image, int32_t width, int32_t height) {
  FillHeader(image->header, width, height, 32);
}

void InitHeader24(Image24* image, int32_t width, int32_t height) {
  FillHeader(image->header, width, height, 24);
}

// A given target is not checked for capacity: it must already hold width × height pixels.
DibImage* PrepareTarget32(DibImage* target, int64_t width, int64_t height) {
  if (!IsAllowedImageSize(width, height)) return nullptr;
  if (target == nullptr) return NewImage32(width, height);
  InitHeader32(target, static_cast<int32_t>(width), static_cast<int32_t>(height));
  return target;
}

Image24* PrepareTarget24(Image24* target, int64_t width, int64_t height) {
  if (!IsAllowedImageSize(width, height)) return nullptr;
  if (target == nullptr) return NewImage24(width, height);
  InitHeader24(target, static_cast<int32_t>(width), static_cast<int32_t>(height));
  return target;
}

int64_t PixelCount(const DibImage* image) {
  // A bad or negative size counts as no pixels, which makes every get, set and copy below move
  // nothing.
  if (image == nullptr || !ValidSize(image->header.width, image->header.height)) return 0;
  return int64_t{image->header.width} * image->header.height;
}

size_t PixelBytes(const Image24* image) {
  if (image == nullptr || !ValidSize(image->header.width, image->header.height)) return 0;
  return static_cast<size_t>(Row24Bytes(image->header.width) * image->header.height);
}

size_t PixelBytes(const MaskImage* mask) {
  if (mask == nullptr || !ValidSize(mask->width, mask->height)) return 0;
  return static_cast<size_t>(MaskRowBytes(mask->width) * mask->height);
}

bool SameSize(const DibImage* first, const DibImage* second) {
  return first != nullptr && second != nullptr && first->header.width == second->header.width &&
         first->header.height == second->header.height;
}

DibImage* CreateImage32(int32_t width, int32_t height, const void* pixels) {
  DibImage* image = NewImage32(width, height);
  // A null `pixels` leaves the block zeroed.
  if (image != nullptr && pixels != nullptr) SetPixels32(image, pixels);
  return image;
}

Image24* CreateImage24(int32_t width, int32_t height, const void* bytes) {
  Image24* image = NewImage24(width, height);
  if (image != nullptr && bytes != nullptr) SetPixels24(image, bytes);
  return image;
}

MaskImage* CreateMask(int32_t width, int32_t height, const void* bytes) {
  MaskImage* mask = NewMask(width, height);
  if (mask != nullptr && bytes != nullptr) SetMaskBytes(mask, bytes);
  return mask;
}

// Byte counts fit in int32: the largest block carries 2^28 pixels of four bytes.
int32_t SetMaskBytes(MaskImage* mask, const void* bytes) {
  const size_t count = PixelBytes(mask);
  if (bytes == nullptr || count == 0) return 0;
  std::memcpy(Bytes(mask), bytes, count);
  return static_cast<int32_t>(count);
}

int32_t SetPixels24(Image24* image, const void* bytes) {
  const size_t count = PixelBytes(image);
  if (bytes == nullptr || count == 0) return 0;
  std::memcpy(Bytes(image), bytes, count);
  return static_cast<int32_t>(count);
}

int32_t SetPixels32(DibImage* image, const void* pixels) {
  // The byte count is the pixel count times 4, and it is 0 for a null or badly sized picture.
  const size_t count = static_cast<size_t>(PixelCount(image)) * 4;
  if (pixels == nullptr || count == 0) return 0;
  std::memcpy(Pixels(image), pixels, count);
  return static_cast<int32_t>(count);
}

int32_t GetMaskBytes(const MaskImage* mask, void* buffer) {
  const size_t count = PixelBytes(mask);
  if (buffer == nullptr || count == 0) return 0;
  std::memcpy(buffer, Bytes(mask), count);
  return static_cast<int32_t>(count);
}

int32_t GetPixels24(const Image24* image, void* buffer) {
  const size_t count = PixelBytes(image);
  if (buffer == nullptr || count == 0) return 0;
  std::memcpy(buffer, Bytes(image), count);
  return static_cast<int32_t>(count);
}

int32_t GetPixels32(const DibImage* image, void* buffer) {
  // `buffer` must hold PixelCount × 4 bytes.
  const size_t count = static_cast<size_t>(PixelCount(image)) * 4;
  if (buffer == nullptr || count == 0) return 0;
  std::memcpy(buffer, Pixels(image), count);
  return static_cast<int32_t>(count);
}

Image24* CopyImage24(const Image24* image, Image24* target) {
  if (image == nullptr) return nullptr;
  // Unlike CopyImage32, a given target here must already match the size, or the result is null.
  if (target != nullptr) {
    // A given target keeps its header and must already have the size.
    if (target->header.width != image->header.width ||
        target->header.height != image->header.height) {
      return nullptr;
    }
  } else {
    target = NewImage24(image->header.width, image->header.height);
    if (target == nullptr) return nullptr;
  }
  // Copying a block onto itself is skipped, since memcpy must not overlap.
  if (target != image) std::memcpy(Bytes(target), Bytes(image), PixelBytes(image));
  return target;
}

DibImage* CopyImage32(const DibImage* image, DibImage* target) {
  if (image == nullptr) return nullptr;
  // Copying onto itself is already done; a different target is given the source's header and size.
  if (target == image) return target;
  DibImage* result = PrepareTarget32(target, image->header.width, image->header.height);
  if (result == nullptr) return nullptr;
  std::memcpy(Pixels(result), Pixels(image), static_cast<size_t>(PixelCount(image)) * 4);
  return result;
}

// Keeps bytes 0, 1 and 2 of every pixel and drops the top byte; the row padding stays zero from
// the allocation.
Image24* ToImage24(const DibImage* image) {
  if (image == nullptr) return nullptr;
  const int32_t width = image->header.width;
  const int32_t height = image->header.height;
  Image24* result = NewImage24(width, height);
  if (result == nullptr) return nullptr;
  const uint32_t* source = Pixels(image);
  const int64_t stride = Row24Bytes(width);
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* row = Bytes(result) + y * stride;
    const uint32_t* from = source + y * width;
    for (int32_t x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(from[x]);
      row[3 * x + 1] = static_cast<uint8_t>(from[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(from[x] >> 16);
    }
  }
  return result;
}

}  // namespace velmora::rasterkit
