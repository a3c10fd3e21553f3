/*
 * Walks a GIF's bytes from the signature to the first image's pixel data, and separately counts
 * the images in a file. ScanToImageDescriptor must run first: it fills a FirstImage with the
 * global table, skips extensions, and keeps the descriptor's size and packed flags.
 * ReadImagePreamble then relies on those kept flags to read any local table and the code size.
 * CountImages repeats the first step itself and then skips data and extensions image by image.
 */
#include "plugins/gif/gif_scanner.h"

#include <algorithm>
#include <cstring>

namespace velmora::formats::gif {
namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;

constexpr uint8_t kTablePresent = 0x80;
constexpr uint8_t kInterlaced = 0x40;

// Low byte first: bytes 0x10, 0x01 give 272.
int32_t ReadLittle16(const uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

// The low three flag bits n give 2^(n+1) three-byte entries: n = 0 gives 6 bytes, n = 7 gives 768,
// the whole colourTable.
size_t TableBytes(uint8_t flags) { return size_t{3} << ((flags & 0x07) + 1); }

// Skips data sub-blocks up to and including their terminator.
bool SkipSubBlocks(ByteSource& source) {
  uint8_t block[255];
  for (;;) {
    uint8_t length = 0;
    if (!source.ReadByte(&length)) return false;
    if (length == 0) return true;
    // A length byte is at most 255, so the buffer holds any sub-block.
    if (!source.ReadExactly(block, length)) return false;
  }
}

// Skips the sub-blocks of one extension after its introducer.
Status SkipExtension(ByteSource& source) {
  uint8_t label = 0;
  if (!source.ReadByte(&label)) return Status::Fail(reason::kUnexpectedEnd);
  uint8_t block[255];
  for (;;) {
    uint8_t length = 0;
    if (!source.ReadByte(&length)) return Status::Fail(reason::kUnexpectedEnd);
    if (length == 0) return Status::Ok();
    if (!source.ReadExactly(block, length)) return Status::Fail(reason::kNoExtensionBlock);
  }
}

}  // namespace

Status ScanToImageDescriptor(ByteSource& source, FirstImage* image) {
  uint8_t header[6];
  if (!source.ReadExactly(header, sizeof header)) return Status::Fail(reason::kIncompleteHeader);
  // Only the signature is compared; the two version bytes after it are accepted as they are.
  if (std::memcmp(header, "GIF", 3) != 0) return Status::Fail(reason::kInvalidHeader);

  uint8_t screen[7];
  if (!source.ReadExactly(screen, sizeof screen)) {
    return Status::Fail(reason::kNoScreenDescriptor);
  }
  // Byte 4 of the logical screen descriptor is its packed field; the size, background and aspect
  // bytes are not used.
  const uint8_t screenFlags = screen[4];
  if (screenFlags & kTablePresent) {
    if (!source.ReadExactly(image->colourTable.data(), TableBytes(screenFlags))) {
      return Status::Fail(reason::kNoGlobalColourMap);
    }
    image->tableEntries = static_cast<int32_t>(TableBytes(screenFlags) / 3);
  }

  for (;;) {
    uint8_t introducer = 0;
    if (!source.ReadByte(&introducer)) return Status::Fail(reason::kUnexpectedEnd);
    if (introducer == kImageSeparator) break;
    // A trailer before any image fails with no reason, so only the result reports it.
    if (introducer == kTrailer) return Status::Fail();
    if (introducer != kExtensionIntroducer) return Status::Fail(reason::kUnexpectedCharacter);
    const Status skipped = SkipExtension(source);
    if (!skipped.ok()) return skipped;
  }

  uint8_t descriptor[9];
  if (!source.ReadExactly(descriptor, sizeof descriptor)) {
    return Status::Fail(reason::kNoImageDescriptor);
  }
  // The descriptor holds left, top, width and height as 16-bit values, then the packed flags; the
  // position is skipped.
  image->width = ReadLittle16(descriptor + 4);
  image->height = ReadLittle16(descriptor + 6);
  if (image->width < 1 || image->width > kMaxSide || image->height < 1 ||
      image->height > kMaxSide) {
    return Status::Fail(reason::kSizeOutOfRange);
  }
  const uint8_t imageFlags = descriptor[8];
  image->interlaced = (imageFlags & kInterlaced) != 0;
  image->descriptorFlags = imageFlags;
  return Status::Ok();
}

Status ReadImagePreamble(ByteSource& source, FirstImage* image) {
  if (image->descriptorFlags & kTablePresent) {
    if (!source.ReadExactly(image->colourTable.data(), TableBytes(image->descriptorFlags))) {
      return Status::Fail(reason::kNoImageColourMap);
    }
    // The larger count is kept: a 4-entry local table after a 256-entry global one still leaves
    // 256.
    image->tableEntries =
        std::max(image->tableEntries, static_cast<int32_t>(TableBytes(image->descriptorFlags) / 3));
  }
  // Any minimum code size a GIF may carry is decoded, whatever the size of the colour
  // table: files with a 256-entry table and 2-bit codes (or the reverse) are common.
  uint8_t codeSize = 0;
  if (!source.ReadByte(&codeSize)) return Status::Fail(reason::kPixelError);
  if (codeSize < kMinCodeSize || codeSize > kMaxCodeSize) {
    return Status::Fail(reason::kInvalidDataBits);
  }
  image->minimumCodeSize = codeSize;
  return Status::Ok();
}

int32_t CountImages(ByteSource& source) {
  FirstImage image;
  if (!ScanToImageDescriptor(source, &image).ok()) return 0;
  int32_t count = 0;
  uint8_t flags = image.descriptorFlags;
  std::array<uint8_t, 768> table{};
  for (;;) {
    // The rest of the current image: local table, code size, data.
    uint8_t codeSize = 0;
    if ((flags & kTablePresent) != 0 && !source.ReadExactly(table.data(), TableBytes(flags))) {
      return count;
    }
    // An image is counted only once its data sub-blocks are skipped through their terminator.
    if (!source.ReadByte(&codeSize) || !SkipSubBlocks(source)) return count;
    ++count;
    // Up to the next image descriptor, or the end.
    for (;;) {
      uint8_t introducer = 0;
      if (!source.ReadByte(&introducer) || introducer == kTrailer) return count;
      if (introducer == kImageSeparator) break;
      if (introducer != kExtensionIntroducer || !SkipExtension(source).ok()) return count;
    }
    uint8_t descriptor[9];
    if (!source.ReadExactly(descriptor, sizeof descriptor)) return count;
    flags = descriptor[8];
  }
}

}  // namespace velmora::formats::gif
