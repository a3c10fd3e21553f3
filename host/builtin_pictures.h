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

// The same pictures drawn at twice the pixels each way, for dense screens.
extern const BuiltInPictureBytes kBuiltInPictures2x[];
extern const size_t kBuiltInPictureCount2x;

// The TGA bytes of picture `number`, or an entry with null bytes when there is none.
BuiltInPictureBytes FindBuiltInPicture(int32_t number);
// The same from the pictures at twice the pixels.
BuiltInPictureBytes FindBuiltInPicture2x(int32_t number);

// Decodes picture `number` into a new DibImage (free it through the raster services).
// `moduleName` names the module holding the resources; null means the program itself,
// the only module that holds any. Null when there is no such picture, no raster
// services, or the bytes are not the expected TGA layout.
DibImage* LoadBuiltInPicture(int32_t number, const char* moduleName = nullptr);
// Picture `number` drawn at twice the pixels each way; null as above.
DibImage* LoadBuiltInPicture2x(int32_t number);

// Decodes an uncompressed 32-bit TGA (type 2, no id, no colour map, rows from the
// bottom) into a new DibImage whose first memory row is the file's first row. Null for
// any other layout, for bytes too short for the stated size, or without raster services.
DibImage* DecodeBuiltInPicture(const uint8_t* bytes, size_t size);

}  // namespace velmora::host
