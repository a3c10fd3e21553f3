// A style template loaded from a .tbs file: up to five parts, each a set of eight
// pieces (four corners, four edge tiles) cut from the part's picture.
//
// File layout, little-endian 32-bit integers throughout:
//   kind (0 = piece style with five parts; anything else = one whole mask picture)
//   then per part: 8 rectangles (left, top, right, bottom, top-down pixels of the part's
//   picture), the byte length L of the picture, and L bytes of a complete PNG file.
// A kind other than 0 stores only part 0.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/abi/dib_image.h"

namespace velmora::imaging {

// Frees a picture through the raster services in use.
struct DibImageDeleter {
  void operator()(DibImage* image) const;
};
using DibImagePtr = std::unique_ptr<DibImage, DibImageDeleter>;

struct PieceRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  // Wide enough for rectangles of any stored values.
  int64_t Width() const { return int64_t{right} - left; }
  int64_t Height() const { return int64_t{bottom} - top; }
};

// Piece order inside every part.
enum Piece : int {
  kTopLeft = 0,
  kTopRight = 1,
  kBottomLeft = 2,
  kBottomRight = 3,
  kLeftEdge = 4,
  kRightEdge = 5,
  kTopEdge = 6,
  kBottomEdge = 7,
};
inline constexpr int kPiecesPerPart = 8;

// Part roles.
enum StylePart : int {
  kPartCornerMask = 0,  // for a single-picture style: the whole mask picture
  kPartBevel = 1,
  kPartShadow = 2,
  kPartSoftBorder = 3,
  kPartSpare = 4,  // read and kept; no effect uses it
};
inline constexpr int kPartsPerStyle = 5;

inline constexpr int32_t kStyleKindPieces = 0;
inline constexpr int32_t kStyleKindSingleMask = 1;

struct StyleComponent {
  std::array<PieceRect, kPiecesPerPart> rects{};
  std::array<DibImagePtr, kPiecesPerPart> pieces;  // null where the rectangle gave none

  bool HasAllPieces() const;
};

struct ThumbnailStyle {
  int32_t kind = kStyleKindPieces;
  std::array<StyleComponent, kPartsPerStyle> parts;
  DibImagePtr picture;  // single-picture styles only: the whole picture of part 0
  std::string path;

  // The smallest picture the style still leaves unchanged, across and down.
  int32_t MinimumWidth() const;
  int32_t MinimumHeight() const;
};

// Reads a style file. Null when the file does not exist or cannot be opened. A file
// that ends early or claims more bytes than it holds keeps what was read soundly up to
// that point; pictures are decoded through the host's image reading.
std::unique_ptr<ThumbnailStyle> LoadStyleFile(const std::string& path);

}  // namespace velmora::imaging
