#include "plugins/mpeg/idct.h"

namespace velmora::mpeg {

namespace {

// 2048 * sqrt(2) * cos(k * pi / 16).
constexpr int kW1 = 2841;
constexpr int kW2 = 2676;
constexpr int kW3 = 2408;
constexpr int kW5 = 1609;
constexpr int kW6 = 1108;
constexpr int kW7 = 565;

inline int16_t Limit(int value) {
  return static_cast<int16_t>(value < -256 ? -256 : (value > 255 ? 255 : value));
}

void Row(int16_t* b) {
  int x1 = b[4] * 2048;
  int x2 = b[6];
  int x3 = b[2];
  int x4 = b[1];
  int x5 = b[7];
  int x6 = b[5];
  int x7 = b[3];
  if (!(x1 | x2 | x3 | x4 | x5 | x6 | x7)) {
    const int16_t dc = static_cast<int16_t>(b[0] * 8);
    for (int i = 0; i < 8; ++i) b[i] = dc;
    return;
  }
  int x0 = b[0] * 2048 + 128;

  int x8 = kW7 * (x4 + x5);
  x4 = x8 + (kW1 - kW7) * x4;
  x5 = x8 - (kW1 + kW7) * x5;
  x8 = kW3 * (x6 + x7);
  x6 = x8 - (kW3 - kW5) * x6;
  x7 = x8 - (kW3 + kW5) * x7;

  x8 = x0 + x1;
  x0 -= x1;
  x1 = kW6 * (x3 + x2);
  x2 = x1 - (kW2 + kW6) * x2;
  x3 = x1 + (kW2 - kW6) * x3;
  x1 = x4 + x6;
  x4 -= x6;
  x6 = x5 + x7;
  x5 -= x7;

  x7 = x8 + x3;
  x8 -= x3;
  x3 = x0 + x2;
  x0 -= x2;
  x2 = (181 * (x4 + x5) + 128) >> 8;
  x4 = (181 * (x4 - x5) + 128) >> 8;

  b[0] = static_cast<int16_t>((x7 + x1) >> 8);
  b[1] = static_cast<int16_t>((x3 + x2) >> 8);
  b[2] = static_cast<int16_t>((x0 + x4) >> 8);
  b[3] = static_cast<int16_t>((x8 + x6) >> 8);
  b[4] = static_cast<int16_t>((x8 - x6) >> 8);
  b[5] = static_cast<int16_t>((x0 - x4) >> 8);
  b[6] = static_cast<int16_t>((x3 - x2) >> 8);
  b[7] = static_cast<int16_t>((x7 - x1) >> 8);
}

void Column(int16_t* b) {
  int x1 = b[8 * 4] * 256;
  int x2 = b[8 * 6];
  int x3 = b[8 * 2];
  int x4 = b[8 * 1];
  int x5 = b[8 * 7];
  int x6 = b[8 * 5];
  int x7 = b[8 * 3];
  if (!(x1 | x2 | x3 | x4 | x5 | x6 | x7)) {
    const int16_t value = Limit((b[0] + 32) >> 6);
    for (int i = 0; i < 8; ++i) b[8 * i] = value;
    return;
  }
  int x0 = b[0] * 256 + 8192;

  int x8 = kW7 * (x4 + x5) + 4;
  x4 = (x8 + (kW1 - kW7) * x4) >> 3;
  x5 = (x8 - (kW1 + kW7) * x5) >> 3;
  x8 = kW3 * (x6 + x7) + 4;
  x6 = (x8 - (kW3 - kW5) * x6) >> 3;
  x7 = (x8 - (kW3 + kW5) * x7) >> 3;

  x8 = x0 + x1;
  x0 -= x1;
  x1 = kW6 * (x3 + x2) + 4;
  x2 = (x1 - (kW2 + kW6) * x2) >> 3;
  x3 = (x1 + (kW2 - kW6) * x3) >> 3;
  x1 = x4 + x6;
  x4 -= x6;
  x6 = x5 + x7;
  x5 -= x7;

  x7 = x8 + x3;
  x8 -= x3;
  x3 = x0 + x2;
  x0 -= x2;
  x2 = (181 * (x4 + x5) + 128) >> 8;
  x4 = (181 * (x4 - x5) + 128) >> 8;

  b[8 * 0] = Limit((x7 + x1) >> 14);
  b[8 * 1] = Limit((x3 + x2) >> 14);
  b[8 * 2] = Limit((x0 + x4) >> 14);
  b[8 * 3] = Limit((x8 + x6) >> 14);
  b[8 * 4] = Limit((x8 - x6) >> 14);
  b[8 * 5] = Limit((x0 - x4) >> 14);
  b[8 * 6] = Limit((x3 - x2) >> 14);
  b[8 * 7] = Limit((x7 - x1) >> 14);
}

}  // namespace

void InverseTransform(int16_t block[64]) {
  for (int i = 0; i < 8; ++i) Row(block + 8 * i);
  for (int i = 0; i < 8; ++i) Column(block + i);
}

}  // namespace velmora::mpeg
