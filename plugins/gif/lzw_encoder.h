// The variable-length LZW encoder of GIF image data, with greedy longest matching
// through a 5003-slot hash table. It produces the data sub-blocks (each a length byte
// and up to 254 bytes), without the terminating zero-length block.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::formats::gif {

class LzwEncoder {
 public:
  // `codeSize` is the minimum code size written before the data: 2 to 8.
  LzwEncoder(int codeSize, std::vector<uint8_t>* out);

  void Encode(std::span<const uint8_t> indexes);

 private:
  static constexpr int kHashSize = 5003;
  static constexpr int kMaxCodes = 4096;
  static constexpr int kMaxCodeLength = 12;
  static constexpr int kBlockBytes = 254;

  void ClearTable();
  void Output(int code);
  void PutByte(uint8_t byte);
  void FlushBlock();

  std::vector<uint8_t>* out_;
  int codeSize_;
  int clearCode_;
  int endCode_;
  int codeLength_ = 0;
  int maxCode_ = 0;
  int nextFree_ = 0;
  bool clearPending_ = false;

  std::array<int32_t, kHashSize> keys_{};
  std::array<uint16_t, kHashSize> codes_{};

  uint32_t bits_ = 0;
  int bitCount_ = 0;
  std::array<uint8_t, kBlockBytes> block_{};
  int blockSize_ = 0;
};

}  // namespace velmora::formats::gif
