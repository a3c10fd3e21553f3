// The last picture the resize step made, kept so that a change that does not touch
// the source (sharpening, a style, a watermark) renders again without decoding the
// file. The key holds everything the resize step reads: the file's identity (path,
// size, modification time), the box, the turns, the crop and the frame.
#pragma once

#include <cstdint>
#include <string>

#include "app/image_source.h"
#include "host/abi/dib_image.h"

namespace velmora::app {

struct ReducedSourceKey {
  std::string path;
  int64_t fileSize = -1;
  int64_t modifiedNanoseconds = 0;
  int32_t boxWidth = 0;
  int32_t boxHeight = 0;
  int32_t quarterTurns = 0;
  bool cropEffective = false;
  imaging::CropRect crop;
  int32_t sourceKind = 0;
  int32_t frameIndex = -1;
  bool exactBox = false;  // Smart-Cropping: the result fills the box exactly

  bool operator==(const ReducedSourceKey&) const = default;
};

// The key for resizing `source` into the box; false when the file cannot be looked at
// (nothing is cached then).
bool MakeReducedSourceKey(const ImageSource& source, int32_t boxWidth, int32_t boxHeight,
                          ReducedSourceKey* key);

// A copy of the kept picture when the key matches, else null. The caller owns the copy.
DibImage* FindReducedSource(const ReducedSourceKey& key);

// Keeps a copy of `picture` under the key, replacing what was kept.
void KeepReducedSource(const ReducedSourceKey& key, const DibImage* picture);

// Whether the resize step keeps its pictures at all (it does unless told otherwise). A
// program that renders each picture once, as the command line does, has no use for
// the copy and saves making it.
void SetKeepingReducedSources(bool keep);

// Drops the kept picture (tests; a program that wants its memory back).
void ForgetReducedSource();

// How many times the resize step had to read the file (tests and benchmarks).
int64_t ReducedSourceMisses();

}  // namespace velmora::app
