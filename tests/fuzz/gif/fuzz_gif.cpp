// Feeds arbitrary bytes to the GIF reader: the size scan, the 32-bit and the 24-bit
// reads. A picture that decodes is written again and must read back unchanged, since
// it never holds more than 256 colours.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "host/abi/dib_image.h"
#include "plugins/gif/byte_source.h"
#include "plugins/gif/gif_reader.h"
#include "plugins/gif/gif_writer.h"

namespace {

using namespace velmora;

// Large claimed sizes are legal but would only measure the allocator.
constexpr int64_t kMaxFuzzPixels = int64_t{1} << 20;
constexpr int64_t kMaxRoundTripPixels = int64_t{1} << 16;

std::vector<uint8_t> Block(int32_t height, int64_t rowBytes) {
  // Filled with a pattern so that a pixel the reader forgets to write shows up.
  return std::vector<uint8_t>(sizeof(BitmapInfoHeader) + static_cast<size_t>(rowBytes * height),
                              0xA5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  formats::gif::MemorySource source(file);
  ImageInfo info;
  if (!formats::gif::ReadGifInfo(source, &info).ok()) return 0;
  if (int64_t{info.width} * info.height > kMaxFuzzPixels) return 0;

  formats::gif::Status status = formats::gif::Status::Ok();
  std::vector<uint8_t> block24 = Block(info.height, Row24Bytes(info.width));
  formats::gif::ReadGif24(file, reinterpret_cast<Image24*>(block24.data()), 1, nullptr, &status);

  std::vector<uint8_t> block = Block(info.height, int64_t{4} * info.width);
  DibImage* image =
      formats::gif::ReadGif32(file, reinterpret_cast<DibImage*>(block.data()), 0, nullptr, &status);
  if (image == nullptr || int64_t{info.width} * info.height > kMaxRoundTripPixels) return 0;

  const std::vector<uint8_t> written =
      formats::gif::EncodeGif(info.width, info.height, formats::gif::PixelList(image), 256);
  std::vector<uint8_t> again = Block(info.height, int64_t{4} * info.width);
  DibImage* reread =
      formats::gif::ReadGif32(written, reinterpret_cast<DibImage*>(again.data()), 0, nullptr, &status);
  if (reread == nullptr || again != block) std::abort();
  return 0;
}
