// Writes a picture as a single-image GIF89a file with one global colour table of at
// most N colours, no transparency, no interlace and no local table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"

namespace velmora::formats::gif {

// The colour count when nothing else was set.
inline constexpr int32_t kDefaultColourCount = 256;
// GIF stores sizes in 16 bits.
inline constexpr int32_t kMaxWritableSide = 65535;

// The pixel list the writer works on: red, green, blue per pixel, top row first.
std::vector<uint8_t> PixelList(const DibImage* picture);
std::vector<uint8_t> PixelList(const Image24* picture);

// The whole file for a pixel list of width x height pixels. `colourCount` is clamped
// to 1..256.
std::vector<uint8_t> EncodeGif(int32_t width, int32_t height, std::span<const uint8_t> rgb,
                               int32_t colourCount);

// Writes the file so that a failure leaves no partial file and an existing one intact.
// False when the picture cannot be stored as a GIF or the file cannot be written.
bool WriteGif(const std::string& path, const DibImage* picture, int32_t colourCount);
bool WriteGif(const std::string& path, const Image24* picture, int32_t colourCount);

}  // namespace velmora::formats::gif
