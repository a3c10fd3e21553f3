/*
 * Keeps a ramp's colour keys and alpha keys in two unordered heap arrays of owned key pointers,
 * and turns them into values, pixels, strips and filled pictures. Adding a key at a position some
 * key already holds edits that key; otherwise the new key gets a fresh id and is appended.
 * Evaluate blends the nearest keys below and above a position, bent by the lower key's bias.
 * PixelAt packs the result into a pixel, and Walk and Fill call it along a strip or over a
 * picture. Clear, and the destructor through it, free every key and both arrays.
 */
#include "host/colour_ramp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "host/pointer_array.h"

namespace velmora::host {
namespace {

constexpr float kStraightBias = 0.5f;

const float* ValuesOf(const ColourKey* key) { return key->channels; }
const float* ValuesOf(const AlphaKey* key) { return &key->value; }

// The largest id from the key count down to 1 that no key uses, else 0 (which is then
// free, since the count keys all sit in 1..count).
template <typename Key>
int32_t FreshId(Key* const* keys, int32_t count) {
  // Example: ids 3 and 1 with count 2 give 2; ids 1 and 2 give 0.
  for (int32_t id = count; id >= 1; --id) {
    bool used = false;
    for (int32_t i = 0; i < count && !used; ++i) used = keys[i]->id == id;
    if (!used) return id;
  }
  return 0;
}

template <typename Key>
int32_t FindById(Key* const* keys, int32_t count, int32_t id) {
  for (int32_t i = 0; i < count; ++i) {
    if (keys[i]->id == id) return i;
  }
  return -1;
}

// Keys are not kept sorted, so every key is scanned. Keys at the same position as key `index` are
// never next, and among equal positions above it the lowest index wins.
template <typename Key>
int32_t NextByPosition(Key* const* keys, int32_t count, int32_t index) {
  if (index < 0 || index >= count) return -1;
  const float from = keys[index]->position;
  int32_t next = -1;
  for (int32_t i = 0; i < count; ++i) {
    const float p = keys[i]->position;
    if (p > from && (next < 0 || p < keys[next]->position)) next = i;
  }
  return next;
}

template <typename Key>
int32_t RemoveAt(Key**& keys, int32_t& count, int32_t index) {
  // The pointer is taken before RemovePointer shifts the array, then freed, since the ramp owns
  // its keys.
  if (index < 0 || index >= count) return 1;
  Key* key = keys[index];
  RemovePointer(keys, count, index);
  delete key;
  return 0;
}

template <typename Key>
void FreeAll(Key**& keys, int32_t& count) {
  // Resetting the pointer and count lets Clear run again, as the destructor does after an explicit
  // Clear.
  for (int32_t i = 0; i < count; ++i) delete keys[i];
  delete[] keys;
  keys = nullptr;
  count = 0;
}

// The value of one key list at `p`: N channels into `out`, white and opaque without keys.
template <int N, typename Key>
void Evaluate(Key* const* keys, int32_t count, float p, float* out) {
  // An exact position match wins outright, taking the first such key in array order.
  for (int32_t i = 0; i < count; ++i) {
    if (keys[i]->position == p) {
      std::memcpy(out, ValuesOf(keys[i]), sizeof(float) * N);
      return;
    }
  }
  const Key* below = nullptr;
  const Key* above = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const Key* key = keys[i];
    if (key->position < p && (!below || key->position > below->position)) below = key;
    if (key->position > p && (!above || key->position < above->position)) above = key;
  }
  if (!below && !above) {
    std::fill(out, out + N, 1.0f);
    return;
  }
  // Outside the keys' span the value holds at the nearest end key: with keys at 0.2 and 0.8,
  // position 0.9 gives the 0.8 key's values.
  if (!below || !above) {
    std::memcpy(out, ValuesOf(below ? below : above), sizeof(float) * N);
    return;
  }
  float t = (p - below->position) / (above->position - below->position);
  float u = 1.0f - t;
  const float bias = below->bias;
  // Example at halfway (t = 0.5): bias 0.75 gives exponent 1 - 0.25 * 1.75 = 0.5625, so u =
  // 0.5^0.5625 ≈ 0.677 and t ≈ 0.323. Bias 0.25 mirrors this with t ≈ 0.677. Bias 0 and bias 1
  // both reach exponent 0.125.
  if (bias != kStraightBias) {
    // Above 0.5 the lower key holds on longer, below 0.5 the upper key arrives sooner.
    if (bias >= kStraightBias) {
      u = powf(u, 1.0f - (bias - kStraightBias) * 1.75f);
      t = 1.0f - u;
    } else {
      t = powf(t, 1.0f - (kStraightBias - bias) * 1.75f);
      u = 1.0f - t;
    }
  }
  const float* low = ValuesOf(below);
  const float* high = ValuesOf(above);
  for (int c = 0; c < N; ++c) out[c] = u * low[c] + t * high[c];
}

// The same byte goes into blue, green and red, with alpha 255: alpha 0.5 scales to 127.5, is cut
// to 127, and gives 0xFF7F7F7F.
uint32_t GreyPixel(float alpha) {
  const uint32_t v = ChannelByte(alpha * 255.0f);
  return 0xFF000000u | v << 16 | v << 8 | v;
}

}  // namespace

ColourRamp::~ColourRamp() { Clear(); }

void ColourRamp::Clear() {
  FreeAll(colourKeys_, colourCount_);
  FreeAll(alphaKeys_, alphaCount_);
}

void ColourRamp::SetDefault() {
  AddColourKey(1, 1, 1, 0);
  AddAlphaKey(1, 0);
}

ColourKey* ColourRamp::AddColourKey(float first, float second, float third, float position,
                                    int32_t* status) {
  if (status) *status = kPointerArrayDone;
  // A key already at exactly this position keeps its id and bias and only takes the new channels.
  for (int32_t i = 0; i < colourCount_; ++i) {
    ColourKey* key = colourKeys_[i];
    if (key->position == position) {
      key->channels[0] = first;
      key->channels[1] = second;
      key->channels[2] = third;
      return key;
    }
  }
  auto* key = new (std::nothrow) ColourKey{
      FreshId(colourKeys_, colourCount_), position, kStraightBias, {first, second, third}};
  // When the append fails, the new key is freed here because the array never took it, and the
  // status reports running out of memory.
  if (!key || AppendPointer(colourKeys_, colourCount_, key) != kPointerArrayDone) {
    delete key;
    if (status) *status = kPointerArrayNoMemory;
    return nullptr;
  }
  return key;
}

AlphaKey* ColourRamp::AddAlphaKey(float value, float position, int32_t* status) {
  if (status) *status = kPointerArrayDone;
  for (int32_t i = 0; i < alphaCount_; ++i) {
    AlphaKey* key = alphaKeys_[i];
    if (key->position == position) {
      key->value = value;
      return key;
    }
  }
  auto* key =
      new (std::nothrow) AlphaKey{FreshId(alphaKeys_, alphaCount_), position, kStraightBias, value};
  if (!key || AppendPointer(alphaKeys_, alphaCount_, key) != kPointerArrayDone) {
    delete key;
    if (status) *status = kPointerArrayNoMemory;
    return nullptr;
  }
  return key;
}

int32_t ColourRamp::FindColourKey(int32_t id) const {
  return FindById(colourKeys_, colourCount_, id);
}
int32_t ColourRamp::FindAlphaKey(int32_t id) const { return FindById(alphaKeys_, alphaCount_, id); }

int32_t ColourRamp::NextColourKey(int32_t index) const {
  return NextByPosition(colourKeys_, colourCount_, index);
}
int32_t ColourRamp::NextAlphaKey(int32_t index) const {
  return NextByPosition(alphaKeys_, alphaCount_, index);
}

int32_t ColourRamp::RemoveColourKey(int32_t index) {
  return RemoveAt(colourKeys_, colourCount_, index);
}
int32_t ColourRamp::RemoveAlphaKey(int32_t index) {
  return RemoveAt(alphaKeys_, alphaCount_, index);
}

ColourKey* ColourRamp::ColourKeyAt(int32_t index) const {
  return index >= 0 && index < colourCount_ ? colourKeys_[index] : nullptr;
}
AlphaKey* ColourRamp::AlphaKeyAt(int32_t index) const {
  return index >= 0 && index < alphaCount_ ? alphaKeys_[index] : nullptr;
}

void ColourRamp::ColourAt(float position, float channels[3]) const {
  Evaluate<3>(colourKeys_, colourCount_, position, channels);
}

float ColourRamp::AlphaAt(float position) const {
  float value;
  Evaluate<1>(alphaKeys_, alphaCount_, position, &value);
  return value;
}

void ColourRamp::ColourAndAlphaAt(float position, float channelsAndAlpha[4]) const {
  ColourAt(position, channelsAndAlpha);
  channelsAndAlpha[3] = AlphaAt(position);
}

// With alphaKeys the colour keys are ignored and the alpha ramp comes back as grey. Otherwise
// channel 0 lands in the low byte and channel 2 in the third byte. Alpha is 255 unless withAlpha
// takes it from the alpha keys.
uint32_t ColourRamp::PixelAt(float position, bool alphaKeys, bool withAlpha) const {
  if (alphaKeys) return GreyPixel(AlphaAt(position));
  float c[4];
  ColourAt(position, c);
  const uint32_t alpha = withAlpha ? ChannelByte(AlphaAt(position) * 255.0f) : 255u;
  return alpha << 24 | ChannelByte(c[2] * 255.0f) << 16 | ChannelByte(c[1] * 255.0f) << 8 |
         ChannelByte(c[0] * 255.0f);
}

namespace {

// Walks `from` to `to` over max(count, 2) steps with a running float sum, writing
// `write` pixels.
template <typename PixelFn>
void Walk(int32_t count, int32_t write, float from, float to, uint32_t* out, PixelFn pixel) {
  // The step spans max(count, 2) points, so the single pixel of a one-pixel strip gets `from` and
  // the division is by at least 1. Example: count 5 from 0 to 1 steps by 0.25.
  const int32_t n = std::max(count, 2);
  const float step = (to - from) / static_cast<float>(n - 1);
  float position = from;
  for (int32_t i = 0; i < write; ++i) {
    out[i] = pixel(position);
    position += step;
  }
}

// A caller's buffer gets exactly count pixels, or none for a negative count. A new buffer gets at
// least two, so a count of 0 still allocates and fills two.
uint32_t* StripBuffer(int32_t count, uint32_t* buffer, int32_t& write) {
  if (buffer) {
    write = std::max(count, 0);
    return buffer;
  }
  write = std::max(count, 2);
  return new (std::nothrow) uint32_t[static_cast<size_t>(write)];
}

}  // namespace

uint32_t* ColourRamp::ColourStrip(int32_t count, bool withAlpha, float from, float to,
                                  uint32_t* buffer) const {
  int32_t write = 0;
  uint32_t* out = StripBuffer(count, buffer, write);
  if (!out) return nullptr;
  Walk(count, write, from, to, out, [&](float p) { return PixelAt(p, false, withAlpha); });
  return out;
}

uint32_t* ColourRamp::AlphaStrip(int32_t count, float from, float to, uint32_t* buffer) const {
  int32_t write = 0;
  uint32_t* out = StripBuffer(count, buffer, write);
  if (!out) return nullptr;
  Walk(count, write, from, to, out, [&](float p) { return PixelAt(p, true, false); });
  return out;
}

void ColourRamp::FillPicture(DibImage* picture, bool withAlpha, int32_t direction, float from,
                             float to) const {
  Fill(picture, false, withAlpha, direction, from, to);
}

void ColourRamp::FillPictureWithAlpha(DibImage* picture, int32_t direction, float from,
                                      float to) const {
  Fill(picture, true, false, direction, from, to);
}

void ColourRamp::Fill(DibImage* picture, bool alphaKeys, bool withAlpha, int32_t direction,
                      float from, float to) const {
  // Directions outside 0..3, a null picture or an empty size leave the picture untouched.
  if (!picture || direction < kRampAcross || direction > kRampAlongReversed) return;
  const int32_t width = Width(picture);
  const int32_t height = Height(picture);
  if (width <= 0 || height <= 0) return;
  if (direction == kRampAcrossReversed || direction == kRampAlongReversed) std::swap(from, to);
  uint32_t* pixels = Pixels(picture);
  const size_t rowPixels = static_cast<size_t>(width);
  auto pixel = [&](float p) { return PixelAt(p, alphaKeys, withAlpha); };
  // Across: the first memory row is walked once over the width and then copied into every other
  // row, so each column holds one colour.
  if (direction <= kRampAcrossReversed) {
    Walk(width, width, from, to, pixels, pixel);
    for (int32_t row = 1; row < height; ++row) {
      std::copy(pixels, pixels + rowPixels, pixels + row * rowPixels);
    }
    return;
  }
  // Along the rows: one colour per memory row, the first row (the bottom) at `from`.
  const float step = height == 1 ? to - from : (to - from) / static_cast<float>(height - 1);
  float position = from;
  for (int32_t row = 0; row < height; ++row) {
    uint32_t* line = pixels + row * rowPixels;
    std::fill(line, line + rowPixels, pixel(position));
    position += step;
  }
}

}  // namespace velmora::host
