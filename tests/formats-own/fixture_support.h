// Helpers of the format tests: committed fixtures, pictures as top-down RGBA bytes
// (the layout of the reference decodings), and small pictures built in code.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/formats/picture_codec/picture.h"

namespace velmora::testing {

inline std::string FixturePath(const std::string& relative) {
  return std::string(VELMORA_SOURCE_DIR) + "/tests/formats-own/fixtures/" + relative;
}

inline std::vector<uint8_t> ReadFixture(const std::string& relative) {
  std::ifstream in(FixturePath(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// R, G, B, A bytes, rows top-down.
inline std::vector<uint8_t> TopDownRgba(const formats::picture_codec::Picture& picture) {
  std::vector<uint8_t> out;
  out.reserve(picture.pixels.size() * 4);
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint32_t* row = picture.RowFromTop(y);
    for (int32_t x = 0; x < picture.width; ++x) {
      out.push_back(static_cast<uint8_t>(row[x] >> 16));
      out.push_back(static_cast<uint8_t>(row[x] >> 8));
      out.push_back(static_cast<uint8_t>(row[x]));
      out.push_back(static_cast<uint8_t>(row[x] >> 24));
    }
  }
  return out;
}

// Empty when the picture matches the reference bytes (within the tolerances), else
// where it first differs.
inline std::string FirstDifference(const formats::picture_codec::Picture& picture,
                                   const std::vector<uint8_t>& reference, int colourTolerance = 0,
                                   int alphaTolerance = 0) {
  const std::vector<uint8_t> got = TopDownRgba(picture);
  if (got.size() != reference.size()) {
    return "size " + std::to_string(got.size()) + " bytes, reference " +
           std::to_string(reference.size());
  }
  for (size_t i = 0; i < got.size(); i += 4) {
    bool same = true;
    for (size_t k = 0; k < 4; ++k) {
      const int tolerance = k == 3 ? alphaTolerance : colourTolerance;
      same = same && std::abs(int(got[i + k]) - int(reference[i + k])) <= tolerance;
    }
    if (!same) {
      std::ostringstream text;
      const size_t pixel = i / 4;
      text << "pixel (" << pixel % picture.width << ", " << pixel / picture.width << "): got "
           << int(got[i]) << "," << int(got[i + 1]) << "," << int(got[i + 2]) << ","
           << int(got[i + 3]) << " want " << int(reference[i]) << "," << int(reference[i + 1])
           << "," << int(reference[i + 2]) << "," << int(reference[i + 3]);
      return text.str();
    }
  }
  return "";
}

// A picture from top-down rows of pixel values.
inline formats::picture_codec::Picture MakePicture(int32_t width, const std::vector<uint32_t>& topDown,
                                  bool hasAlpha = false) {
  formats::picture_codec::Picture picture;
  picture.Allocate(width, static_cast<int64_t>(topDown.size()) / width);
  for (int32_t y = 0; y < picture.height; ++y) {
    std::copy_n(topDown.begin() + static_cast<size_t>(y) * width, width, picture.RowFromTop(y));
  }
  picture.hasAlpha = hasAlpha;
  return picture;
}

}  // namespace velmora::testing
