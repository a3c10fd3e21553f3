// Every fixture decoded by our decoder against the peer decoder's decoding of the same
// stream: every frame's luma, the frame count and the frame order; then every frame
// fetched through the reader in a scattered order against the same frame reached by
// decoding forward.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "plugins/mpeg/mpeg_video_reader.h"
#include "tests/mpeg/mpeg_test_support.h"

namespace velmora::formats::mpeg::test {
namespace {

struct Stream {
  const char* file;
  const char* reference;  // what the peer decodes (it cannot read video-CD sectors)
  int width;
  int height;
  double frameRate;
  int64_t firstNumber;  // from the first group's time code
};

void PrintTo(const Stream& stream, std::ostream* out) { *out << stream.file; }

const Stream kStreams[] = {
    {"mpeg1.m1v", "mpeg1.m1v", 128, 96, 25.0, 0},
    {"mpeg1_system.mpg", "mpeg1_system.mpg", 128, 96, 25.0, 0},
    {"videocd.dat", "mpeg1_system.mpg", 128, 96, 25.0, 0},
    {"mpeg2_program.mpg", "mpeg2_program.mpg", 150, 100, 25.0, 0},
    {"interlaced_tff.mpg", "interlaced_tff.mpg", 128, 96, 25.0, 0},
    {"interlaced_bff.m2v", "interlaced_bff.m2v", 128, 96, 25.0, 0},
    {"chroma422.mpg", "chroma422.mpg", 128, 96, 25.0, 0},
    {"timecode_hour.m2v", "timecode_hour.m2v", 128, 96, 25.0, 90000},
    {"dropframe.m2v", "dropframe.m2v", 32, 32, 30000.0 / 1001.0, 0},
    {"cut_middle.m2v", "cut_middle.m2v", 128, 96, 25.0, 30},
};

class Conformance : public testing::TestWithParam<Stream> {};

TEST_P(Conformance, LumaCountAndOrderMatchThePeerDecoder) {
  const Stream& stream = GetParam();
  const auto reference = ReferenceLuma(Fixture(stream.reference), stream.width, stream.height);
  ASSERT_FALSE(reference.empty());
  const DecodedFrames ours = DecodeAll(Fixture(stream.file));
  ASSERT_EQ(ours.luma.size(), reference.size());
  for (size_t k = 0; k < reference.size(); ++k) {
    // Numbers run without gaps from the first, so sorting by number is display order.
    EXPECT_EQ(ours.numbers[k], stream.firstNumber + static_cast<int64_t>(k)) << "frame " << k;
    EXPECT_GE(PsnrDb(ours.luma[k], reference[k]), 48.0) << "frame " << k;
  }

  MpegVideoReader reader(nullptr);
  ASSERT_EQ(reader.Open(Fixture(stream.file).c_str()), 1);
  EXPECT_EQ(reader.GetWidth(), stream.width);
  EXPECT_EQ(reader.GetHeight(), stream.height);
  EXPECT_EQ(reader.GetFrameCount(), static_cast<int32_t>(reference.size()));
  EXPECT_DOUBLE_EQ(reader.GetFrameRate(), stream.frameRate);
}

TEST_P(Conformance, FrameAfterSeekEqualsFrameDecodedForward) {
  const Stream& stream = GetParam();
  MpegVideoReader forward(nullptr);
  ASSERT_EQ(forward.Open(Fixture(stream.file).c_str()), 1);
  const int32_t count = forward.GetFrameCount();
  std::vector<std::vector<uint32_t>> frames;
  for (int32_t i = 0; i < count; ++i) {
    OwnedPicture picture(stream.width, stream.height);
    int32_t err = 1;
    ASSERT_EQ(forward.GetFrame32(i, picture.get(), &err, 0), picture.get());
    EXPECT_EQ(err, 0);
    frames.push_back(picture.pixels());
  }
  // Every frame of the short streams, a spread of the long one, in a scattered order.
  std::vector<int32_t> order(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  if (order.size() > 80) order.resize(80);
  MpegVideoReader scattered(nullptr);
  ASSERT_EQ(scattered.Open(Fixture(stream.file).c_str()), 1);
  for (int32_t i : order) {
    OwnedPicture picture(stream.width, stream.height);
    int32_t err = 1;
    ASSERT_NE(scattered.GetFrame32(i, picture.get(), &err, 0), nullptr);
    EXPECT_TRUE(picture.pixels() == frames[static_cast<size_t>(i)]) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Conformance, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<Stream>& info) {
                           std::string name = info.param.file;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST(StreamKinds, TransportStreamIsRefusedBeforeDecoding) {
  MpegVideoReader reader(nullptr);
  EXPECT_EQ(reader.Open(Fixture("transport.ts").c_str()), 0);
  EXPECT_EQ(reader.IsOpen(), 0);
}

}  // namespace
}  // namespace velmora::formats::mpeg::test
