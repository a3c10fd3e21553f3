// Colour ramps: keys placed along 0..1, each with a bias that bends the blend towards
// the next key. Gradient fills, gradient previews and tinting all evaluate them.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::host {

struct ColourKey {
  int32_t id;
  float position;
  float bias;         // 0.5 blends straight
  float channels[3];  // written into a pixel's first, second and third byte
};
static_assert(sizeof(ColourKey) == 24);

struct AlphaKey {
  int32_t id;
  float position;
  float bias;
  float value;
};
static_assert(sizeof(AlphaKey) == 16);

// A channel already multiplied by 255, cut to a whole number and kept within a byte.
inline uint32_t ChannelByte(float scaled) {
  if (!(scaled > 0)) return 0;  // NaN too
  if (scaled >= 255) return 255;
  return static_cast<uint32_t>(scaled);
}

// Fill directions: across the rows (0, 1 reversed) or along them (2, 3 reversed).
enum RampDirection : int32_t {
  kRampAcross = 0,
  kRampAcrossReversed = 1,
  kRampAlong = 2,
  kRampAlongReversed = 3,
};

class ColourRamp {
 public:
  ColourRamp() = default;
  ~ColourRamp();
  ColourRamp(const ColourRamp&) = delete;
  ColourRamp& operator=(const ColourRamp&) = delete;

  void Clear();
  // White at 0, opaque at 0.
  void SetDefault();

  // Replaces the channels of a key sitting exactly at `position`, or appends a new key
  // (bias 0.5, a fresh id). `status` (optional) gets 0, or 5 when memory ran out and
  // nothing was added; the result is then null.
  ColourKey* AddColourKey(float first, float second, float third, float position,
                          int32_t* status = nullptr);
  AlphaKey* AddAlphaKey(float value, float position, int32_t* status = nullptr);

  // Index of the key with that id, or -1.
  int32_t FindColourKey(int32_t id) const;
  int32_t FindAlphaKey(int32_t id) const;

  // Index of the key with the smallest position above key `index`'s, or -1.
  int32_t NextColourKey(int32_t index) const;
  int32_t NextAlphaKey(int32_t index) const;

  // 0, or 1 for an index out of range. The key is freed; later keys move down.
  int32_t RemoveColourKey(int32_t index);
  int32_t RemoveAlphaKey(int32_t index);

  ColourKey* ColourKeyAt(int32_t index) const;
  AlphaKey* AlphaKeyAt(int32_t index) const;
  int32_t ColourKeyCount() const { return colourCount_; }
  int32_t AlphaKeyCount() const { return alphaCount_; }

  void ColourAt(float position, float channels[3]) const;
  float AlphaAt(float position) const;
  void ColourAndAlphaAt(float position, float channelsAndAlpha[4]) const;

  // `count` pixel values walking from `from` to `to` (a strip is at least 2 pixels
  // long, so a 1-pixel strip holds the colour at `from`). Into `buffer` when given,
  // which must hold `count` pixels and receives no more; otherwise into a new buffer
  // of max(count, 2) pixels that the caller frees with delete[] (null without memory).
  uint32_t* ColourStrip(int32_t count, bool withAlpha, float from, float to,
                        uint32_t* buffer = nullptr) const;
  // The same over the alpha keys, as grey opaque pixels.
  uint32_t* AlphaStrip(int32_t count, float from, float to, uint32_t* buffer = nullptr) const;

  void FillPicture(DibImage* picture, bool withAlpha, int32_t direction, float from,
                   float to) const;
  void FillPictureWithAlpha(DibImage* picture, int32_t direction, float from, float to) const;

 private:
  void Fill(DibImage* picture, bool alphaKeys, bool withAlpha, int32_t direction, float from,
            float to) const;
  uint32_t PixelAt(float position, bool alphaKeys, bool withAlpha) const;

  ColourKey** colourKeys_ = nullptr;
  int32_t colourCount_ = 0;
  AlphaKey** alphaKeys_ = nullptr;
  int32_t alphaCount_ = 0;
};

}  // namespace velmora::host
