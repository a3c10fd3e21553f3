// The pictures built into the program: small TGA files drawn by tools/pictures at build
// time, compiled in as byte arrays and looked up by number (the controls' artwork, the
// background tile, the checkerboard, corner pieces).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::host {

struct BuiltInPictureBytes {
  int32_t number;
  const uint8_t* bytes;  // a whole uncompressed 32-bit TGA file
  size_t size;
};

// The table the picture generator writes: every built-in picture, by ascending number.
extern const BuiltInPictureBytes kBuiltInPictures[];
extern const size_t kBuiltInPictureCount;

// The TGA bytes of picture `number`, or an entry with null bytes when there is none.
BuiltInPictureBytes FindBuiltInPicture(int32_t number);

// Decodes picture `number` into a new DibImage (free it through the raster services).
// `moduleName` names the module holding the resources; null means the program itself,
// the only module that holds any. Null when there is no such picture, no raster
// services, or the bytes are not the expected TGA layout.
DibImage* LoadBuiltInPicture(int32_t number, const char* moduleName = nullptr);

// Decodes an uncompressed 32-bit TGA (type 2, no id, no colour map, rows from the
// bottom) into a new DibImage whose first memory row is the file's first row. Null for
// any other layout, for bytes too short for the stated size, or without raster services.
DibImage* DecodeBuiltInPicture(const uint8_t* bytes, size_t size);

}  // namespace velmora::host
