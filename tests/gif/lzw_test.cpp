// The LZW encoder and decoder against each other over data that walks every code
// length, fills the 4096-entry table and clears it again.
#include <gtest/gtest.h>

#include <random>

#include "plugins/gif/lzw_decoder.h"
#include "plugins/gif/lzw_encoder.h"

namespace velmora::formats::gif {
namespace {

std::vector<uint8_t> Encode(const std::vector<uint8_t>& values, int codeSize) {
  std::vector<uint8_t> blocks;
  LzwEncoder(codeSize, &blocks).Encode(values);
  return blocks;
}

TEST(Lzw, RoundTripsEveryCodeSizeAndTableFill) {
  std::mt19937 random(7);
  for (int codeSize = 2; codeSize <= 8; ++codeSize) {
    const int colours = 1 << codeSize;
    std::vector<std::pair<const char*, std::vector<uint8_t>>> inputs;
    std::vector<uint8_t> noise(60000);
    for (auto& v : noise) v = static_cast<uint8_t>(random() % colours);
    inputs.emplace_back("noise", noise);  // fills the table many times over
    // Long runs of one value: the code being defined is used at once.
    inputs.emplace_back("one value",
                        std::vector<uint8_t>(100000, static_cast<uint8_t>(colours - 1)));
    std::vector<uint8_t> stripes;
    for (int i = 0; i < 50000; ++i) stripes.push_back(static_cast<uint8_t>((i / 37) % colours));
    inputs.emplace_back("stripes", stripes);
    inputs.emplace_back("single", std::vector<uint8_t>{1});
    // The best compression LZW allows: strings grow until the table is full.
    inputs.emplace_back("four million of one value", std::vector<uint8_t>(4'000'000, 0));
    for (const auto& [name, values] : inputs) {
      SCOPED_TRACE(testing::Message() << "code size " << codeSize << ", " << name);
      const std::vector<uint8_t> blocks = Encode(values, codeSize);
      // Sub-blocks of at most 254 bytes, each behind its length byte.
      size_t at = 0;
      while (at < blocks.size()) {
        ASSERT_GE(blocks[at], 1);
        ASSERT_LE(blocks[at], 254);
        at += 1 + blocks[at];
      }
      ASSERT_EQ(at, blocks.size());

      std::vector<uint8_t> decoded(values.size());
      LzwDecoder decoder(blocks, codeSize);
      ASSERT_TRUE(decoder.Decode(decoded.data(), decoded.size()));
      EXPECT_EQ(decoded, values);
      // The bound readers check before allocating never refuses real data.
      EXPECT_LE(values.size(), LzwDecoder::MostPixels(blocks.size(), codeSize));
    }
  }
}

TEST(Lzw, OnePixelIsClearValueEndInThreeBitCodes) {
  // Clear 4, index 1, end 5, each 3 bits from the lowest bit up -> 0x4C 0x01.
  EXPECT_EQ(Encode({1}, 2), (std::vector<uint8_t>{2, 0x4C, 0x01}));
}

TEST(Lzw, DecoderStopsAtTheEndOfTheData) {
  const std::vector<uint8_t> blocks = Encode(std::vector<uint8_t>(1000, 3), 2);
  std::vector<uint8_t> decoded(1001);
  LzwDecoder decoder(blocks, 2);
  EXPECT_FALSE(decoder.Decode(decoded.data(), decoded.size()));  // the end code comes first
}

}  // namespace
}  // namespace velmora::formats::gif
