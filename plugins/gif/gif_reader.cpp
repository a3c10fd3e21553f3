#include "plugins/gif/gif_reader.h"

#include <array>
#include <cstdio>
#include <vector>

#include "host/abi/dib_header.h"
#include "plugins/gif/gif_scanner.h"
#include "plugins/gif/lzw_decoder.h"

namespace velmora::formats::gif {
namespace {

constexpr int32_t kInfoBitsPerPixel = 8;
constexpr float kStillFramesPerSecond = 25.0f;
constexpr int32_t kInfoMarker = 1024;

// The four passes of an interlaced image: first row and step between rows.
constexpr std::array<std::array<int32_t, 2>, 4> kInterlacePasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};

// The 256 palette entries as the bytes of one pixel: blue, green, red or the reverse.
struct Palette {
  std::array<std::array<uint8_t, 3>, 256> entries{};
};

Palette BuildPalette(const FirstImage& image, int32_t rgbOrder) {
  Palette palette;
  for (size_t i = 0; i < 256; ++i) {
    const uint8_t red = image.colourTable[3 * i];
    const uint8_t green = image.colourTable[3 * i + 1];
    const uint8_t blue = image.colourTable[3 * i + 2];
    palette.entries[i] = rgbOrder == 0 ? std::array<uint8_t, 3>{blue, green, red}
                                       : std::array<uint8_t, 3>{red, green, blue};
  }
  return palette;
}

// Scans the file up to the image data; on success the data starts at *dataOffset.
Status ScanFile(std::span<const uint8_t> file, FirstImage* image, size_t* dataOffset) {
  MemorySource source(file);
  Status status = ScanToImageDescriptor(source, image);
  if (status.ok()) status = ReadImagePreamble(source, image);
  *dataOffset = source.position();
  return status;
}

// Decodes the image's rows in file order and hands each to `putRow` with the picture
// row it belongs to (rows are stored bottom-up, the file's first row is the top).
template <typename PutRow>
Status DecodeRows(std::span<const uint8_t> data, const FirstImage& image, PutRow putRow) {
  LzwDecoder decoder(data, image.minimumCodeSize);
  std::vector<uint8_t> indexes(static_cast<size_t>(image.width));
  auto decodeRow = [&](int32_t fileRow) {
    if (!decoder.Decode(indexes.data(), indexes.size())) return false;
    putRow(image.height - 1 - fileRow, indexes.data());
    return true;
  };
  if (image.interlaced) {
    for (const auto& [first, step] : kInterlacePasses) {
      for (int32_t row = first; row < image.height; row += step) {
        if (!decodeRow(row)) return Status::Fail(reason::kPixelError);
      }
    }
  } else {
    for (int32_t row = 0; row < image.height; ++row) {
      if (!decodeRow(row)) return Status::Fail(reason::kPixelError);
    }
  }
  return Status::Ok();
}

// What differs between the two picture kinds the reader fills.
struct Picture32 {
  using Type = DibImage;
  static constexpr uint16_t kBits = 32;
  static constexpr size_t kPixelBytes = 4;
  static int64_t RowBytes(int32_t width) { return int64_t{4} * width; }
  static uint8_t* Data(DibImage* picture) { return reinterpret_cast<uint8_t*>(Pixels(picture)); }
  static DibImage* Create(RasterServices* raster, int32_t width, int32_t height) {
    return raster->CreateImage32(width, height, nullptr);
  }
  static void Free(RasterServices* raster, DibImage* picture) { raster->FreeImage32(picture); }
};

struct Picture24 {
  using Type = Image24;
  static constexpr uint16_t kBits = 24;
  static constexpr size_t kPixelBytes = 3;
  static int64_t RowBytes(int32_t width) { return Row24Bytes(width); }
  static uint8_t* Data(Image24* picture) { return Bytes(picture); }
  static Image24* Create(RasterServices* raster, int32_t width, int32_t height) {
    return raster->CreateImage24(width, height, nullptr);
  }
  static void Free(RasterServices* raster, Image24* picture) { raster->FreeImage24(picture); }
};

template <typename Kind>
typename Kind::Type* ReadPicture(std::span<const uint8_t> file, typename Kind::Type* target,
                                 int32_t rgbOrder, RasterServices* raster, Status* status) {
  FirstImage image;
  size_t dataOffset = 0;
  *status = ScanFile(file, &image, &dataOffset);
  if (!status->ok()) return nullptr;
  if (!IsAllowedImageSize(image.width, image.height)) {
    *status = Status::Fail(reason::kSizeOutOfRange);
    return nullptr;
  }
  // A tiny file claiming a huge picture is truncated (or hostile): say so before
  // allocating what its data could never fill.
  if (uint64_t(image.width) * uint64_t(image.height) >
      LzwDecoder::MostPixels(file.size() - dataOffset, image.minimumCodeSize)) {
    *status = Status::Fail(reason::kPixelError);
    return nullptr;
  }
  const Palette palette = BuildPalette(image, rgbOrder);

  const int64_t rowBytes = Kind::RowBytes(image.width);
  typename Kind::Type* picture = target;
  if (picture != nullptr) {
    FillHeader(picture->header, image.width, image.height, Kind::kBits, rowBytes);
  } else {
    picture = raster != nullptr ? Kind::Create(raster, image.width, image.height) : nullptr;
    if (picture == nullptr) {
      *status = Status::Fail();
      return nullptr;
    }
  }

  uint8_t* data = Kind::Data(picture);
  uint64_t pastTable = 0;  // pixels whose index has no entry in the file's tables
  *status = DecodeRows(file.subspan(dataOffset), image, [&](int32_t row, const uint8_t* indexes) {
    uint8_t* out = data + static_cast<size_t>(row) * static_cast<size_t>(rowBytes);
    for (int32_t x = 0; x < image.width; ++x, out += Kind::kPixelBytes) {
      if (indexes[x] >= image.tableEntries) ++pastTable;
      const auto& entry = palette.entries[indexes[x]];
      out[0] = entry[0];
      out[1] = entry[1];
      out[2] = entry[2];
      if constexpr (Kind::kPixelBytes == 4) out[3] = 255;
    }
  });
  if (!status->ok()) {
    if (picture != target) Kind::Free(raster, picture);
    return nullptr;
  }
  if (pastTable > 0) {
    // Those pixels are black; a picture that silently turned black would be a lie.
    std::printf("%llu pixel indexes run past the colour table of %d entries; they are black.\n",
                static_cast<unsigned long long>(pastTable), image.tableEntries);
    std::fflush(stdout);
  }
  return picture;
}

}  // namespace

Status ReadGifInfo(ByteSource& source, ImageInfo* info) {
  info->width = 0;
  info->height = 0;
  info->bitsPerPixel = 0;
  info->isVideo = 0;
  info->frameCount = 1;
  info->framesPerSecond = kStillFramesPerSecond;
  info->reserved1024 = kInfoMarker;
  info->reserved1 = 0;
  info->reserved2 = 0;
  FirstImage image;
  const Status status = ScanToImageDescriptor(source, &image);
  if (!status.ok()) return status;
  info->width = image.width;
  info->height = image.height;
  info->bitsPerPixel = kInfoBitsPerPixel;
  info->isVideo = 0;
  return status;
}

DibImage* ReadGif32(std::span<const uint8_t> file, DibImage* target, int32_t rgbOrder,
                    RasterServices* raster, Status* status) {
  return ReadPicture<Picture32>(file, target, rgbOrder, raster, status);
}

Image24* ReadGif24(std::span<const uint8_t> file, Image24* target, int32_t rgbOrder,
                   RasterServices* raster, Status* status) {
  return ReadPicture<Picture24>(file, target, rgbOrder, raster, status);
}

}  // namespace velmora::formats::gif
