/*
 * Defines the decoder's fixed code tables. Each accessor builds its VlcTable from pairs of code
 * strings and values the first time it is called, keeps it in a function-local static and hands
 * back that same object on every later call. Coefficient values are packed by Run, and
 * MakeFastTable replays each coefficient table over every short bit pattern to produce arrays that
 * give run, signed level and code length in one lookup. The scan orders, default matrix, quantiser
 * scales and FrameRateOfCode are plain constant lookups that need no setup.
 */
#include "plugins/mpeg/code_tables.h"

#include <vector>

namespace velmora::formats::mpeg {

namespace {

// Packs a run and a level into one value with the level in the low 8 bits, so a level must stay
// below 256 to come back intact; for example Run(3, 2) is 3 * 256 + 2 = 770. MakeFastTable unpacks
// it again with value >> 8 and value & 0xFF.
constexpr int32_t Run(int run, int level) { return (run << 8) | level; }

}  // namespace

const VlcTable& AddressIncrementTable() {
  // Codes map to increments 1 to 33, but two further codes decode to kAddressEscape and
  // kAddressStuffing instead, so a decoded value is an increment only when it is neither of those
  // markers.
  static const VlcTable table(
      {
          {"1", 1},
          {"011", 2},
          {"010", 3},
          {"0011", 4},
          {"0010", 5},
          {"0001 1", 6},
          {"0001 0", 7},
          {"0000 111", 8},
          {"0000 110", 9},
          {"0000 1011", 10},
          {"0000 1010", 11},
          {"0000 1001", 12},
          {"0000 1000", 13},
          {"0000 0111", 14},
          {"0000 0110", 15},
          {"0000 0101 11", 16},
          {"0000 0101 10", 17},
          {"0000 0101 01", 18},
          {"0000 0101 00", 19},
          {"0000 0100 11", 20},
          {"0000 0100 10", 21},
          {"0000 0100 011", 22},
          {"0000 0100 010", 23},
          {"0000 0100 001", 24},
          {"0000 0100 000", 25},
          {"0000 0011 111", 26},
          {"0000 0011 110", 27},
          {"0000 0011 101", 28},
          {"0000 0011 100", 29},
          {"0000 0011 011", 30},
          {"0000 0011 010", 31},
          {"0000 0011 001", 32},
          {"0000 0011 000", 33},
          {"0000 0001 000", kAddressEscape},
          {"0000 0001 111", kAddressStuffing},
      },
      8);
  return table;
}

// Picks the table by picture type: 2, 3 and 4 each have their own, and every other value,
// including ones no stream should carry, gets the intra table, so a table is always returned. Each
// decoded value is a set of kMb flags ORed together, to be tested bit by bit.
const VlcTable& MacroblockTypeTable(int pictureType) {
  // Intra macroblocks have only two codes, the longer one adding kMbQuant to kMbIntra.
  static const VlcTable intra({{"1", kMbIntra}, {"01", kMbIntra | kMbQuant}}, 2);
  // In both inter tables the intra codes carry kMbIntra alone or with kMbQuant, and never a motion
  // flag.
  static const VlcTable predictive(
      {
          {"1", kMbForward | kMbPattern},
          {"01", kMbPattern},
          {"001", kMbForward},
          {"0001 1", kMbIntra},
          {"0001 0", kMbQuant | kMbForward | kMbPattern},
          {"0000 1", kMbQuant | kMbPattern},
          {"0000 01", kMbQuant | kMbIntra},
      },
      6);
  static const VlcTable bidirectional(
      {
          {"10", kMbForward | kMbBackward},
          {"11", kMbForward | kMbBackward | kMbPattern},
          {"010", kMbBackward},
          {"011", kMbBackward | kMbPattern},
          {"0010", kMbForward},
          {"0011", kMbForward | kMbPattern},
          {"0001 1", kMbIntra},
          {"0001 0", kMbQuant | kMbForward | kMbBackward | kMbPattern},
          {"0000 11", kMbQuant | kMbForward | kMbPattern},
          {"0000 10", kMbQuant | kMbBackward | kMbPattern},
          {"0000 01", kMbQuant | kMbIntra},
      },
      6);
  // A single one-bit code, so every macroblock decoded with this table is intra.
  static const VlcTable dcOnly({{"1", kMbIntra}}, 1);
  switch (pictureType) {
    case 2:
      return predictive;
    case 3:
      return bidirectional;
    case 4:
      return dcOnly;
    default:
      return intra;
  }
}

const VlcTable& CodedBlockPatternTable() {
  // Each value is a pattern from 0 to 63 that fits in six bits; 60 has the shortest code, three
  // bits, and 0 the longest, nine bits.
  static const VlcTable table(
      {
          {"111", 60},         {"1101", 4},         {"1100", 8},         {"1011", 16},
          {"1010", 32},        {"1001 1", 12},      {"1001 0", 48},      {"1000 1", 20},
          {"1000 0", 40},      {"0111 1", 28},      {"0111 0", 44},      {"0110 1", 52},
          {"0110 0", 56},      {"0101 1", 1},       {"0101 0", 61},      {"0100 1", 2},
          {"0100 0", 62},      {"0011 11", 24},     {"0011 10", 36},     {"0011 01", 3},
          {"0011 00", 63},     {"0010 111", 5},     {"0010 110", 9},     {"0010 101", 17},
          {"0010 100", 33},    {"0010 011", 6},     {"0010 010", 10},    {"0010 001", 18},
          {"0010 000", 34},    {"0001 1111", 7},    {"0001 1110", 11},   {"0001 1101", 19},
          {"0001 1100", 35},   {"0001 1011", 13},   {"0001 1010", 49},   {"0001 1001", 21},
          {"0001 1000", 41},   {"0001 0111", 14},   {"0001 0110", 50},   {"0001 0101", 22},
          {"0001 0100", 42},   {"0001 0011", 15},   {"0001 0010", 51},   {"0001 0001", 23},
          {"0001 0000", 43},   {"0000 1111", 25},   {"0000 1110", 37},   {"0000 1101", 26},
          {"0000 1100", 38},   {"0000 1011", 29},   {"0000 1010", 45},   {"0000 1001", 53},
          {"0000 1000", 57},   {"0000 0111", 30},   {"0000 0110", 46},   {"0000 0101", 54},
          {"0000 0100", 58},   {"0000 0011 1", 31}, {"0000 0011 0", 47}, {"0000 0010 1", 55},
          {"0000 0010 0", 59}, {"0000 0001 1", 27}, {"0000 0001 0", 39}, {"0000 0000 1", 0},
      },
      9);
  return table;
}

const VlcTable& MotionCodeTable() {
  // Magnitudes; the sign bit that follows a non-zero code is read by the caller.
  static const VlcTable table(
      {
          {"1", 0},
          {"01", 1},
          {"001", 2},
          {"0001", 3},
          {"0000 11", 4},
          {"0000 101", 5},
          {"0000 100", 6},
          {"0000 011", 7},
          {"0000 0101 1", 8},
          {"0000 0101 0", 9},
          {"0000 0100 1", 10},
          {"0000 0100 01", 11},
          {"0000 0100 00", 12},
          {"0000 0011 11", 13},
          {"0000 0011 10", 14},
          {"0000 0011 01", 15},
          {"0000 0011 00", 16},
      },
      10);
  return table;
}

const VlcTable& DualPrimeTable() {
  // Unlike the motion codes, these values are already signed, with 11 giving -1, so no sign bit
  // follows them.
  static const VlcTable table({{"0", 0}, {"10", 1}, {"11", -1}}, 2);
  return table;
}

const VlcTable& DcSizeLumaTable() {
  // Both DC size tables decode sizes 0 to 11 but give them different codes, so the table must
  // match the block's component: 00 is size 1 here but size 0 in the chroma table.
  static const VlcTable table(
      {
          {"100", 0},
          {"00", 1},
          {"01", 2},
          {"101", 3},
          {"110", 4},
          {"1110", 5},
          {"1111 0", 6},
          {"1111 10", 7},
          {"1111 110", 8},
          {"1111 1110", 9},
          {"1111 1111 0", 10},
          {"1111 1111 1", 11},
      },
      9);
  return table;
}

const VlcTable& DcSizeChromaTable() {
  // Its longest codes run to 10 bits, one more than in the luma table.
  static const VlcTable table(
      {
          {"00", 0},
          {"01", 1},
          {"10", 2},
          {"110", 3},
          {"1110", 4},
          {"1111 0", 5},
          {"1111 10", 6},
          {"1111 110", 7},
          {"1111 1110", 8},
          {"1111 1111 0", 9},
          {"1111 1111 10", 10},
          {"1111 1111 11", 11},
      },
      10);
  return table;
}

// The long codes both coefficient tables share.
#define VELMORA_MPEG_SHARED_LONG_CODES                                                             \
  {"0000 0000 1011 0", Run(1, 6)}, {"0000 0000 1010 1", Run(1, 7)},                                \
      {"0000 0000 1010 0", Run(2, 5)}, {"0000 0000 1001 1", Run(3, 4)},                            \
      {"0000 0000 1001 0", Run(5, 3)}, {"0000 0000 1000 1", Run(9, 2)},                            \
      {"0000 0000 1000 0", Run(10, 2)}, {"0000 0000 1111 1", Run(22, 1)},                          \
      {"0000 0000 1111 0", Run(23, 1)}, {"0000 0000 1110 1", Run(24, 1)},                          \
      {"0000 0000 1110 0", Run(25, 1)}, {"0000 0000 1101 1", Run(26, 1)},                          \
      {"0000 0000 0111 11", Run(0, 16)}, {"0000 0000 0111 10", Run(0, 17)},                        \
      {"0000 0000 0111 01", Run(0, 18)}, {"0000 0000 0111 00", Run(0, 19)},                        \
      {"0000 0000 0110 11", Run(0, 20)}, {"0000 0000 0110 10", Run(0, 21)},                        \
      {"0000 0000 0110 01", Run(0, 22)}, {"0000 0000 0110 00", Run(0, 23)},                        \
      {"0000 0000 0101 11", Run(0, 24)}, {"0000 0000 0101 10", Run(0, 25)},                        \
      {"0000 0000 0101 01", Run(0, 26)}, {"0000 0000 0101 00", Run(0, 27)},                        \
      {"0000 0000 0100 11", Run(0, 28)}, {"0000 0000 0100 10", Run(0, 29)},                        \
      {"0000 0000 0100 01", Run(0, 30)}, {"0000 0000 0100 00", Run(0, 31)},                        \
      {"0000 0000 0011 000", Run(0, 32)}, {"0000 0000 0010 111", Run(0, 33)},                      \
      {"0000 0000 0010 110", Run(0, 34)}, {"0000 0000 0010 101", Run(0, 35)},                      \
      {"0000 0000 0010 100", Run(0, 36)}, {"0000 0000 0010 011", Run(0, 37)},                      \
      {"0000 0000 0010 010", Run(0, 38)}, {"0000 0000 0010 001", Run(0, 39)},                      \
      {"0000 0000 0010 000", Run(0, 40)}, {"0000 0000 0011 111", Run(1, 8)},                       \
      {"0000 0000 0011 110", Run(1, 9)}, {"0000 0000 0011 101", Run(1, 10)},                       \
      {"0000 0000 0011 100", Run(1, 11)}, {"0000 0000 0011 011", Run(1, 12)},                      \
      {"0000 0000 0011 010", Run(1, 13)}, {"0000 0000 0011 001", Run(1, 14)},                      \
      {"0000 0000 0001 0011", Run(1, 15)}, {"0000 0000 0001 0010", Run(1, 16)},                    \
      {"0000 0000 0001 0001", Run(1, 17)}, {"0000 0000 0001 0000", Run(1, 18)},                    \
      {"0000 0000 0001 0100", Run(6, 3)}, {"0000 0000 0001 1010", Run(11, 2)},                     \
      {"0000 0000 0001 1001", Run(12, 2)}, {"0000 0000 0001 1000", Run(13, 2)},                    \
      {"0000 0000 0001 0111", Run(14, 2)}, {"0000 0000 0001 0110", Run(15, 2)},                    \
      {"0000 0000 0001 0101", Run(16, 2)}, {"0000 0000 0001 1111", Run(27, 1)},                    \
      {"0000 0000 0001 1110", Run(28, 1)}, {"0000 0000 0001 1101", Run(29, 1)},                    \
      {"0000 0000 0001 1100", Run(30, 1)}, {"0000 0000 0001 1011", Run(31, 1)},                    \
      {"0000 0001 1100", Run(3, 3)}, {"0000 0001 0010", Run(4, 3)}, {"0000 0001 1110", Run(6, 2)}, \
      {"0000 0001 0101", Run(7, 2)}, {"0000 0001 0001", Run(8, 2)},                                \
      {"0000 0001 1111", Run(17, 1)}, {"0000 0001 1010", Run(18, 1)},                              \
      {"0000 0001 1001", Run(19, 1)}, {"0000 0001 0111", Run(20, 1)}, {                            \
    "0000 0001 0110", Run(21, 1)                                                                   \
  }

// The codes without their sign bit. The first coefficient of a non-intra block, where
// "1" means run 0 level 1, is handled by the caller.
const VlcTable& DctTableZero() {
  // Besides run and level pairs this table yields kDctEndOfBlock for 10 and kDctEscape for 0000
  // 01. The long codes it shares with DctTableOne come from VELMORA_MPEG_SHARED_LONG_CODES, so a
  // change there alters both tables.
  static const VlcTable table(
      {
          {"10", kDctEndOfBlock},
          {"11", Run(0, 1)},
          {"011", Run(1, 1)},
          {"0100", Run(0, 2)},
          {"0101", Run(2, 1)},
          {"0010 1", Run(0, 3)},
          {"0011 1", Run(3, 1)},
          {"0011 0", Run(4, 1)},
          {"0001 10", Run(1, 2)},
          {"0001 11", Run(5, 1)},
          {"0001 01", Run(6, 1)},
          {"0001 00", Run(7, 1)},
          {"0000 110", Run(0, 4)},
          {"0000 100", Run(2, 2)},
          {"0000 111", Run(8, 1)},
          {"0000 101", Run(9, 1)},
          {"0000 01", kDctEscape},
          {"0010 0110", Run(0, 5)},
          {"0010 0001", Run(0, 6)},
          {"0010 0101", Run(1, 3)},
          {"0010 0100", Run(3, 2)},
          {"0010 0111", Run(10, 1)},
          {"0010 0011", Run(11, 1)},
          {"0010 0010", Run(12, 1)},
          {"0010 0000", Run(13, 1)},
          {"0000 0010 10", Run(0, 7)},
          {"0000 0011 00", Run(1, 4)},
          {"0000 0010 11", Run(2, 3)},
          {"0000 0011 11", Run(4, 2)},
          {"0000 0010 01", Run(5, 2)},
          {"0000 0011 10", Run(14, 1)},
          {"0000 0011 01", Run(15, 1)},
          {"0000 0010 00", Run(16, 1)},
          {"0000 0001 1101", Run(0, 8)},
          {"0000 0001 1000", Run(0, 9)},
          {"0000 0001 0011", Run(0, 10)},
          {"0000 0001 0000", Run(0, 11)},
          {"0000 0001 1011", Run(1, 5)},
          {"0000 0001 0100", Run(2, 4)},
          {"0000 0000 1101 0", Run(0, 12)},
          {"0000 0000 1100 1", Run(0, 13)},
          {"0000 0000 1100 0", Run(0, 14)},
          {"0000 0000 1011 1", Run(0, 15)},
          VELMORA_MPEG_SHARED_LONG_CODES,
      },
      10);
  return table;
}

const VlcTable& DctTableOne() {
  // Holds the same kinds of value as DctTableZero, but end of block is 0110 here and many short
  // codes differ; the escape code 0000 01 and the shared long codes are the same in both.
  static const VlcTable table(
      {
          {"0110", kDctEndOfBlock},     {"10", Run(0, 1)},
          {"010", Run(1, 1)},           {"110", Run(0, 2)},
          {"0010 1", Run(2, 1)},        {"0111", Run(0, 3)},
          {"0011 1", Run(3, 1)},        {"0001 10", Run(4, 1)},
          {"0011 0", Run(1, 2)},        {"0001 11", Run(5, 1)},
          {"0000 110", Run(6, 1)},      {"0000 100", Run(7, 1)},
          {"1110 0", Run(0, 4)},        {"0000 111", Run(2, 2)},
          {"0000 101", Run(8, 1)},      {"1111 000", Run(9, 1)},
          {"0000 01", kDctEscape},      {"1110 1", Run(0, 5)},
          {"0001 01", Run(0, 6)},       {"1111 001", Run(1, 3)},
          {"0010 0110", Run(3, 2)},     {"1111 010", Run(10, 1)},
          {"0010 0001", Run(11, 1)},    {"0010 0101", Run(12, 1)},
          {"0010 0100", Run(13, 1)},    {"0001 00", Run(0, 7)},
          {"0010 0111", Run(1, 4)},     {"1111 1100", Run(2, 3)},
          {"1111 1101", Run(4, 2)},     {"0000 0010 0", Run(5, 2)},
          {"0000 0010 1", Run(14, 1)},  {"0000 0011 1", Run(15, 1)},
          {"0000 0011 01", Run(16, 1)}, {"1111 011", Run(0, 8)},
          {"1111 100", Run(0, 9)},      {"0010 0011", Run(0, 10)},
          {"0010 0010", Run(0, 11)},    {"0010 0000", Run(1, 5)},
          {"0000 0011 00", Run(2, 4)},  {"1111 1010", Run(0, 12)},
          {"1111 1011", Run(0, 13)},    {"1111 1110", Run(0, 14)},
          {"1111 1111", Run(0, 15)},    VELMORA_MPEG_SHARED_LONG_CODES,
      },
      10);
  return table;
}

#undef VELMORA_MPEG_SHARED_LONG_CODES

namespace {

// Builds a direct lookup for every pattern of kFastCoefficientBits bits by decoding that pattern
// with the full table. Each filled entry gives the run, the level with its sign applied and the
// total bits used. Patterns whose code is invalid, an escape or too long to fit keep a
// default-constructed entry.
std::vector<FastCoefficient> MakeFastTable(const VlcTable& table) {
  std::vector<FastCoefficient> fast(size_t{1} << kFastCoefficientBits);
  for (uint32_t pattern = 0; pattern < fast.size(); ++pattern) {
    // Together the two bytes hold pattern << 5 for any pattern below 2048, so the pattern's bits
    // lead the 16-bit buffer and zero bits follow; the reader also yields zeros past the buffer's
    // end.
    const uint8_t bytes[2] = {static_cast<uint8_t>(pattern >> 3),
                              static_cast<uint8_t>(pattern << 5)};
    BitReader bits(bytes, sizeof(bytes));
    const int32_t value = table.Decode(bits);
    // The number of bits the code used, read back from the reader's position after decoding.
    const int length = static_cast<int>(bits.BitPosition());
    if (value == kVlcInvalid || value == kDctEscape) continue;
    // End of block has no sign bit, so its length is the code alone and it is stored before the
    // length check below.
    if (value == kDctEndOfBlock) {
      fast[pattern].run = kFastEndOfBlock;
      fast[pattern].length = static_cast<uint8_t>(length);
      continue;
    }
    // The code and its sign bit must both lie inside the pattern; a longer code was decoded partly
    // from the zero padding, so its entry stays default.
    if (length + 1 > kFastCoefficientBits) continue;
    const int level = value & 0xFF;
    fast[pattern].run = static_cast<uint8_t>(value >> 8);
    // The sign is the bit right after the code, and 1 makes the level negative: in table zero, 11
    // followed by 1 gives run 0, level -1 and length 3.
    fast[pattern].level = static_cast<int16_t>(bits.GetBit() ? -level : level);
    fast[pattern].length = static_cast<uint8_t>(length + 1);
  }
  return fast;
}

}  // namespace

// Built from DctTableZero on the first call and kept in a static, so the returned pointer stays
// valid after the call; it points at 1 << kFastCoefficientBits entries indexed by a bit pattern.
const FastCoefficient* FastDctTableZero() {
  static const std::vector<FastCoefficient> table = MakeFastTable(DctTableZero());
  return table.data();
}

// The same for DctTableOne. The two arrays are separate, so the pointer indexed must belong to the
// coefficient table in use.
const FastCoefficient* FastDctTableOne() {
  static const std::vector<FastCoefficient> table = MakeFastTable(DctTableOne());
  return table.data();
}

// Each scan array has 64 entries, indexed by a coefficient's place in decoding order and giving
// its position in the block; both start at 0 and end at 63.
const uint8_t kZigzagScan[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

const uint8_t kAlternateScan[64] = {0,  8,  16, 24, 1, 9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49,
                                    41, 33, 26, 18, 3, 11, 4,  12, 19, 27, 34, 42, 50, 58, 35, 43,
                                    51, 59, 20, 28, 5, 13, 6,  14, 21, 29, 36, 44, 52, 60, 37, 45,
                                    53, 61, 22, 30, 7, 15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63};

// A default matrix of 64 weights, ranging from 8 at its first entry to 83 at its last.
const uint8_t kDefaultIntraMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

// Indexed 0 to 31, with entry 0 equal to 0. The values rise by 1 up to 8, then by 2, 4 and finally
// 8 steps, ending at 112.
const uint8_t kNonLinearQuantiserScale[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10, 12,
                                              14, 16, 18, 20, 22, 24, 28, 32, 36,  40, 44,
                                              48, 52, 56, 64, 72, 80, 88, 96, 104, 112};

// Turns a frame rate code into a fraction; code 4 gives 30000 / 1001.
FrameRateFraction FrameRateOfCode(int code) {
  static const FrameRateFraction kRates[9] = {{0, 0},  {24000, 1001}, {24, 1},
                                              {25, 1}, {30000, 1001}, {30, 1},
                                              {50, 1}, {60000, 1001}, {60, 1}};
  // Codes outside 1 to 8 return {0, 0}, the same as code 0, so a zero denominator marks every
  // unknown code.
  if (code < 1 || code > 8) return {0, 0};
  return kRates[code];
}

}  // namespace velmora::formats::mpeg
