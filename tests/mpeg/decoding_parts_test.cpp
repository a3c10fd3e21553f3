// The decoder's own arithmetic: inverse transform, time codes, chroma filters, colour
// conversion, and the bounded bit reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "plugins/mpeg/bit_reader.h"
#include "plugins/mpeg/chroma_filters.h"
#include "plugins/mpeg/colour_conversion.h"
#include "plugins/mpeg/idct.h"
#include "plugins/mpeg/motion_compensation.h"
#include "plugins/mpeg/stream_headers.h"

namespace velmora::formats::mpeg {
namespace {

// A block whose only nonzero coefficient is the DC term has no frequency content, so all 64 output
// samples must come out equal.
TEST(InverseTransform, DcOnlyBlockIsFlat) {
  // Rows give 100 * 8 = 800; columns (800 + 32) >> 6 = 13.
  int16_t block[64] = {100};
  InverseTransform(block);
  for (int16_t value : block) EXPECT_EQ(value, 13);
}

// Checks the integer transform against a double-precision 8x8 inverse DCT, allowing at most 1 of
// error per sample; each round sets 1 to 12 coefficients at random positions, and a repeated
// position overwrites an earlier one.
TEST(InverseTransform, StaysWithinOneOfTheExactTransform) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> coefficient(-300, 300);
  std::uniform_int_distribution<int> position(0, 63);
  for (int round = 0; round < 500; ++round) {
    int16_t block[64] = {};
    for (int k = 0; k < 1 + round % 12; ++k) {
      block[position(random)] = static_cast<int16_t>(coefficient(random));
    }
    double exact[64];
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        double sum = 0.0;
        for (int v = 0; v < 8; ++v) {
          for (int u = 0; u < 8; ++u) {
            // The zero-frequency basis takes weight sqrt(0.5); with the division by 4 below, this
            // gives the orthonormal 2-D inverse DCT.
            const double cu = u == 0 ? std::sqrt(0.5) : 1.0;
            const double cv = v == 0 ? std::sqrt(0.5) : 1.0;
            sum += cu * cv * block[v * 8 + u] * std::cos((2 * x + 1) * u * M_PI / 16) *
                   std::cos((2 * y + 1) * v * M_PI / 16);
          }
        }
        // The reference is clamped to -256..255 because the transform under test limits its
        // outputs to that range, as LimitsHugeCoefficients checks.
        exact[y * 8 + x] = std::clamp(sum / 4.0, -256.0, 255.0);
      }
    }
    InverseTransform(block);
    for (int i = 0; i < 64; ++i) {
      ASSERT_NEAR(block[i], exact[i], 1.0) << "round " << round << " sample " << i;
    }
  }
}

// The fast transform must be bit-exact with the separable rows-then-columns form, not merely
// close, so memcmp compares whole blocks.
TEST(InverseTransform, FastFormAgreesWithRowsThenColumns) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> coefficient(-32768, 32767);
  std::uniform_int_distribution<int> position(0, 63);
  for (int round = 0; round < 2000; ++round) {
    int16_t fast[64] = {};
    for (int k = 0; k < 1 + round % 40; ++k) {
      // Shifting by round % 16 spreads magnitudes from the full 16-bit range down to a few units;
      // for example, round 17 shifts by 1 and sets 18 coefficients.
      fast[position(random)] = static_cast<int16_t>(coefficient(random) >> (round % 16));
    }
    int16_t plain[64];
    std::memcpy(plain, fast, sizeof(plain));
    InverseTransform(fast);
    InverseTransformRowsThenColumns(plain);
    ASSERT_EQ(std::memcmp(fast, plain, sizeof(plain)), 0) << "round " << round;
  }
}

TEST(InverseTransform, EveryKernelAgreesWithThePlainFormOnAnyCoefficients) {
  // Coefficients across the whole 16-bit range (no stream gives them, but the vector
  // forms must not differ from the plain one where its 16-bit row outputs wrap).
  std::mt19937 random(7);
  std::uniform_int_distribution<int> any(-32768, 32767);
  std::uniform_int_distribution<int> position(0, 63);
  std::uniform_int_distribution<int> sample(0, 255);
  // With no kernel registered, the loop below would pass vacuously.
  ASSERT_GE(TransformKernels().size(), 1u);
  for (const TransformKernel& kernel : TransformKernels()) {
    for (int round = 0; round < 3000; ++round) {
      int16_t plain[64] = {};
      for (int k = 0; k < 1 + round % 64; ++k) {
        plain[position(random)] = static_cast<int16_t>(any(random) >> (round % 16));
      }
      alignas(32) int16_t coefficients[64];
      // Kernels read coefficients in their own slot order, so plain index i is stored at
      // CoefficientSlot(i), while plain keeps natural order for the reference.
      for (int i = 0; i < 64; ++i) coefficients[CoefficientSlot(i)] = plain[i];
      const int stride = 11;  // samples of the picture around the block stay untouched
      // Both buffers start as the same random samples, so the copy in before gives the prior value
      // that add must build on.
      uint8_t put[8 * 11], added[8 * 11];
      for (int i = 0; i < 8 * stride; ++i) put[i] = added[i] = static_cast<uint8_t>(sample(random));
      uint8_t before[8 * 11];
      std::memcpy(before, added, sizeof(before));
      // put writes the clamped transform into the picture, while add sums it with the samples
      // already there; both use the same coefficients.
      kernel.put(coefficients, put, stride);
      kernel.add(coefficients, added, stride);
      InverseTransformRowsThenColumns(plain);
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < stride; ++x) {
          const int i = y * stride + x;
          // Columns 8 to 10 lie outside the 8-wide block and must be left exactly as they were.
          if (x >= 8) {
            ASSERT_EQ(put[i], before[i]) << kernel.name;
            ASSERT_EQ(added[i], before[i]) << kernel.name;
            continue;
          }
          const int value = plain[y * 8 + x];
          ASSERT_EQ(put[i], std::clamp(value, 0, 255)) << kernel.name << " round " << round;
          // The sum is clamped after adding; for example, before 250 plus value 10 gives 255, and
          // before 5 plus value -9 gives 0.
          ASSERT_EQ(added[i], std::clamp(before[i] + value, 0, 255))
              << kernel.name << " round " << round;
        }
      }
    }
  }
}

// The used flags catch any two indices that map to the same slot; with 64 in-range, distinct
// slots, the mapping is a permutation.
TEST(InverseTransform, CoefficientSlotsAreAPermutation) {
  bool used[64] = {};
  for (int i = 0; i < 64; ++i) {
    const int slot = CoefficientSlot(i);
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, 64);
    EXPECT_FALSE(used[slot]) << i;
    used[slot] = true;
  }
  EXPECT_EQ(CoefficientSlot(0), 0);  // the DC term stays first
}

// These are the largest magnitudes the coefficients here reach, and every output must still fall
// within -256..255.
TEST(InverseTransform, LimitsHugeCoefficients) {
  int16_t block[64] = {2047, 2047, -2048, 2047};
  InverseTransform(block);
  for (int16_t value : block) {
    EXPECT_GE(value, -256);
    EXPECT_LE(value, 255);
  }
}

TEST(Prediction, EveryBlockShapeMatchesTheHalfSampleAverages) {
  // Random reference and vectors, also pointing past every edge (edge samples repeat).
  const int width = 48;
  const int height = 40;
  std::mt19937 random(11);
  std::vector<uint8_t> samples(width * height);
  for (uint8_t& sample : samples) sample = static_cast<uint8_t>(random());
  const PlaneView reference{samples.data(), width, width, height};
  // at() clamps both coordinates, which models the edge repetition the prediction must reproduce
  // when a vector leaves the reference.
  auto at = [&](int x, int y) {
    return int{samples[std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1)]};
  };
  const int shapes[][2] = {{16, 16}, {16, 8}, {8, 8}, {8, 4}, {16, 4}, {4, 4}};
  std::uniform_int_distribution<int> vector(-80, 80);
  for (const auto& shape : shapes) {
    const int w = shape[0];
    const int h = shape[1];
    for (int round = 0; round < 300; ++round) {
      // Block origins are multiples of 8 from 0 to 24, and vectors of up to 80 half samples (40
      // samples) reach past every edge of the 48x40 reference.
      const int x = 8 * static_cast<int>(random() % 4);
      const int y = 8 * static_cast<int>(random() % 4);
      const int vx = vector(random);
      const int vy = vector(random);
      // Odd rounds test the averaging mode, which blends the prediction with what the destination
      // already holds.
      const bool average = round & 1;
      // The stride is wider than any block, so the samples right of each block can be checked as
      // untouched.
      const int stride = 20;
      uint8_t destination[20 * 16];
      for (uint8_t& sample : destination) sample = static_cast<uint8_t>(random());
      uint8_t before[20 * 16];
      std::memcpy(before, destination, sizeof(before));
      PredictBlock(reference, x, y, vx, vy, w, h, destination, stride, average);
      for (int j = 0; j < h; ++j) {
        for (int i = 0; i < stride; ++i) {
          const int got = destination[j * stride + i];
          if (i >= w) {
            ASSERT_EQ(got, before[j * stride + i]);
            continue;
          }
          // The arithmetic shift floors the half-sample vector and & 1 takes its half bit; for
          // example, vx = -3 gives -2 whole samples with half bit 1, so the position is -1.5.
          const int left = x + i + (vx >> 1);
          const int top = y + j + (vy >> 1);
          const int hx = vx & 1;
          const int hy = vy & 1;
          const int sum = at(left, top) + at(left + hx, top) + at(left, top + hy) +
                          at(left + hx, top + hy);
          // With no half bits, all four terms are the same sample, and (4a + 2) >> 2 gives a back;
          // with both half bits, it is the rounded four-sample average.
          int expected = (sum + 2) >> 2;  // one, two or four different samples
          // With exactly one half bit, two of the four terms repeat, so the expected value is the
          // rounded average of the two distinct samples instead.
          if (hx != hy) expected = (at(left, top) + at(left + hx, top + hy) + 1) >> 1;
          // Averaging rounds up half values, as (a + b + 1) >> 1.
          if (average) expected = (before[j * stride + i] + expected + 1) >> 1;
          ASSERT_EQ(got, expected) << w << "x" << h << " vector " << vx << "," << vy << " at "
                                   << i << "," << j;
        }
      }
    }
  }
}

TEST(TimeCode, FrameNumbers) {
  SequenceState pal;
  pal.frameRateCode = 3;  // 25
  SequenceState ntsc;
  ntsc.frameRateCode = 4;  // 30000/1001
  struct Case {
    const SequenceState* sequence;
    bool drop;
    int h, m, s, p;
    int64_t number;
  };
  // At 25 frames, 0:1:2:3 gives 60*25 + 2*25 + 3 = 1553. In drop-frame, labels 00 and 01 are
  // skipped at each minute not divisible by ten, so ten minutes gives 18000 - 9*2 = 17982 and an
  // hour gives 108000 - 54*2 = 107892.
  const Case cases[] = {
      {&pal, false, 0, 0, 0, 0, 0},
      {&pal, false, 1, 0, 0, 0, 90000},
      {&pal, false, 0, 1, 2, 3, 1553},
      {&ntsc, false, 0, 1, 0, 0, 1800},
      // Drop-frame labels: the first labels of minute 1 are 00:01:00;02.
      {&ntsc, true, 0, 0, 59, 29, 1799},
      {&ntsc, true, 0, 1, 0, 2, 1800},
      {&ntsc, true, 0, 0, 30, 0, 900},
      {&ntsc, true, 0, 10, 0, 0, 17982},
      {&ntsc, true, 1, 0, 0, 0, 107892},
  };
  // Each case fills only the time code fields of a fresh group and checks the frame number,
  // printing the label with ';' when drop-frame is set.
  for (const Case& c : cases) {
    GroupOfPictures group;
    group.dropFrame = c.drop;
    group.hours = c.h;
    group.minutes = c.m;
    group.seconds = c.s;
    group.pictures = c.p;
    EXPECT_EQ(TimeCodeFrameNumber(group, *c.sequence), c.number)
        << c.h << ":" << c.m << ":" << c.s << (c.drop ? ";" : ":") << c.p;
  }
}

TEST(FrameRate, CodesAndExtension) {
  SequenceState sequence;
  const double rates[9] = {0.0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
  // Codes 1 to 8 cover the eight standard rates; code 0 is expected to give 0.
  for (int code = 0; code <= 8; ++code) {
    sequence.frameRateCode = code;
    EXPECT_DOUBLE_EQ(sequence.FrameRate(), rates[code]) << code;
  }
  sequence.frameRateCode = 3;
  sequence.frameRateExtensionN = 1;  // (n + 1) / (d + 1) = 2
  EXPECT_DOUBLE_EQ(sequence.FrameRate(), 50.0);
}

TEST(ChromaFilters, FlatChromaStaysFlat) {
  // The taps of every filter add up to 256, so a plane of 128 stays 128.
  const int width = 9;
  const int height = 7;
  std::vector<uint8_t> flat(width * height, 128);
  // Output rows double, so the buffer holds twice the input height, and every sample of both
  // progressive and interlaced output must stay 128.
  for (bool interlaced : {false, true}) {
    std::vector<uint8_t> rows(width * height * 2, 0);
    UpsampleChromaRows(flat.data(), width, width, height, interlaced, rows.data());
    for (uint8_t value : rows) ASSERT_EQ(value, 128) << "interlaced " << interlaced;
  }
  // Column upsampling doubles the width, once for each siting.
  for (bool mpeg2 : {false, true}) {
    std::vector<uint8_t> columns(width * height * 2, 0);
    UpsampleChromaColumns(flat.data(), width, height, mpeg2, columns.data());
    for (uint8_t value : columns) ASSERT_EQ(value, 128) << "mpeg2 " << mpeg2;
  }
}

TEST(ChromaFilters, SitingOfTheSamples) {
  // A row 0, 0, 0, 0, 255, 255, 255, 255.
  const uint8_t step[8] = {0, 0, 0, 0, 255, 255, 255, 255};
  uint8_t out[16];
  // MPEG-2 chroma is co-sited: even outputs are the samples themselves.
  UpsampleChromaColumns(step, 8, 1, true, out);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], step[i]);
  EXPECT_EQ(out[7], 128);  // halfway between samples 3 and 4
  // MPEG-1 chroma lies between luma samples: outputs 7 and 8 straddle the step
  // symmetrically.
  UpsampleChromaColumns(step, 8, 1, false, out);
  // For a step from 0 to 255, a filter symmetric about the step gives mirrored outputs on either
  // side, so each pair sums to 255.
  EXPECT_EQ(out[7] + out[8], 255);
  // Below 64 shows output 7 stays near its own low side rather than landing midway as in the
  // co-sited case.
  EXPECT_LT(out[7], 64);
  // Progressive rows: the same filter down the plane.
  uint8_t rowsOut[16];
  // A plane one sample wide and eight rows tall runs the same step through the row filter.
  UpsampleChromaRows(step, 1, 1, 8, false, rowsOut);
  EXPECT_EQ(rowsOut[7] + rowsOut[8], 255);
}

TEST(ChromaFilters, InterlacedRowsStayWithinTheirField) {
  // Top field rows 200, bottom field rows 50: each field filters only itself.
  const int width = 2;
  const int height = 8;
  std::vector<uint8_t> plane(width * height);
  // Even rows belong to the top field and hold 200, while odd rows belong to the bottom field and
  // hold 50.
  for (int j = 0; j < height; ++j) std::memset(&plane[j * width], j % 2 ? 50 : 200, width);
  std::vector<uint8_t> out(width * height * 2);
  UpsampleChromaRows(plane.data(), width, width, height, true, out.data());
  // Output row j belongs to field j % 2; any tap reaching into the other field would give a value
  // between 50 and 200.
  for (int j = 0; j < 2 * height; ++j) EXPECT_EQ(out[j * width], j % 2 ? 50 : 200) << j;
}

TEST(ColourConversion, FrameConversionEqualsThePlaneByPlaneFilters) {
  // The converter works row by row with wide vectors; it must give what the plain
  // plane filters and the pixel formula give, for every chroma layout and both
  // sitings, at a width whose chroma rows end in a part shorter than a vector.
  struct Case {
    ChromaFormat format;
    bool progressive;
    bool mpeg2;
  };
  const Case cases[] = {{ChromaFormat::k420, true, true},  {ChromaFormat::k420, false, true},
                        {ChromaFormat::k420, true, false}, {ChromaFormat::k422, false, true},
                        {ChromaFormat::k422, true, false}, {ChromaFormat::k444, true, true}};
  const int codedWidth = 144;
  const int codedHeight = 48;
  const int width = 139;  // the picture is narrower and shorter than its macroblocks
  const int height = 45;
  std::mt19937 random(13);
  for (const Case& c : cases) {
    FrameBuffer frame;
    // Planes are allocated at the coded size, and the conversion below is cropped to 139x45, so
    // chroma rows end partway through a vector.
    frame.Allocate(codedWidth, codedHeight, c.format);
    frame.progressive = c.progressive;
    for (int p = 0; p < 3; ++p) {
      const PlaneView plane = frame.Plane(p);
      for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
          plane.data[y * plane.stride + x] = static_cast<uint8_t>(random());
        }
      }
    }
    std::vector<uint8_t> planes(static_cast<size_t>(width) * height * 3);
    uint8_t* red = planes.data();
    uint8_t* green = red + width * height;
    uint8_t* blue = green + width * height;
    ColourConverter converter;
    converter.Convert(frame, c.format, c.mpeg2, 5, width, height, red, green, blue);

    // The reference builds full-resolution chroma with the plain filters: 4:2:0 upsamples rows,
    // interlaced when the frame is not progressive; 4:2:2 and 4:4:4 copy rows as they are.
    std::vector<uint8_t> full[2];
    for (int k = 0; k < 2; ++k) {
      const PlaneView plane = frame.Plane(1 + k);
      std::vector<uint8_t> rows(static_cast<size_t>(plane.width) * codedHeight);
      if (c.format == ChromaFormat::k420) {
        UpsampleChromaRows(plane.data, plane.stride, plane.width, plane.height, !c.progressive,
                           rows.data());
      } else {
        for (int y = 0; y < codedHeight; ++y) {
          std::memcpy(&rows[y * plane.width], plane.data + y * plane.stride, plane.width);
        }
      }
      full[k] = rows;
      // For every layout but 4:4:4, columns are doubled to the coded width.
      if (c.format != ChromaFormat::k444) {
        full[k].resize(static_cast<size_t>(codedWidth) * codedHeight);
        UpsampleChromaColumns(rows.data(), plane.width, codedHeight, c.mpeg2, full[k].data());
      }
    }
    const PlaneView luma = frame.Plane(0);
    const ColourMatrix matrix = ColourMatrixOfCode(5);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t r, g, b;
        // The full chroma planes use the coded width as their row length, while the converter's
        // output uses the cropped width.
        const size_t at = static_cast<size_t>(y) * codedWidth + x;
        ConvertPixel(luma.data[y * luma.stride + x], full[0][at], full[1][at], matrix, r, g, b);
        const size_t out = static_cast<size_t>(y) * width + x;
        ASSERT_EQ(red[out], r) << static_cast<int>(c.format) << " at " << x << "," << y;
        ASSERT_EQ(green[out], g) << static_cast<int>(c.format) << " at " << x << "," << y;
        ASSERT_EQ(blue[out], b) << static_cast<int>(c.format) << " at " << x << "," << y;
      }
    }
  }
}

TEST(ColourConversion, WhiteBlackAndMatrices) {
  const ColourMatrix bt601 = ColourMatrixOfCode(5);
  uint8_t r, g, b;
  // Studio-range luma 235 with neutral chroma must give full white, and 16 must give full black.
  ConvertPixel(235, 128, 128, bt601, r, g, b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 255);
  ConvertPixel(16, 128, 128, bt601, r, g, b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  // A saturated red: (y + crv * v + 32768) >> 16 with y = 76309 * 65, v = 112.
  ConvertPixel(81, 90, 240, bt601, r, g, b);
  // Here 81 - 16 = 65 and 240 - 128 = 112, so the sum is 16707717 and the shift gives 254, just
  // under the clamp.
  EXPECT_EQ(r, (76309 * 65 + 104597 * 112 + 32768) >> 16 > 255
                   ? 255
                   : (76309 * 65 + 104597 * 112 + 32768) >> 16);
  const ColourMatrix bt709 = ColourMatrixOfCode(1);
  uint8_t r709, g709, b709;
  ConvertPixel(81, 90, 240, bt709, r709, g709, b709);
  // The BT.709 matrix weighs chroma differently in green, so the same sample must give another
  // green.
  EXPECT_NE(g709, g);
  // Codes past the table fall back to the MPEG-1 matrix.
  EXPECT_EQ(ColourMatrixOfCode(200).crv, bt601.crv);
}

TEST(BitReader, ReadsPastTheEndAsZerosAndSaysSo) {
  const uint8_t bytes[3] = {0xA5, 0xFF, 0x01};
  BitReader bits(bytes, sizeof(bytes));
  // From A5 FF 01, the first four bits give A and the next twelve give 5FF; Peek then reads 01
  // without advancing.
  EXPECT_EQ(bits.Get(4), 0xAu);
  EXPECT_EQ(bits.Get(12), 0x5FFu);
  EXPECT_EQ(bits.Peek(8), 0x01u);
  EXPECT_FALSE(bits.overrun());
  // Only 8 real bits remain, so 24 zero bits follow the 01, and the read sets overrun and leaves
  // no bits.
  EXPECT_EQ(bits.Get(32), 0x01000000u);
  EXPECT_TRUE(bits.overrun());
  EXPECT_EQ(bits.BitsLeft(), 0u);
}

}  // namespace
}  // namespace velmora::formats::mpeg
