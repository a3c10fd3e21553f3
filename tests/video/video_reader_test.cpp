// The FFmpeg-backed video reader on small videos of each container it serves: size,
// length and rate, frames against the ones the ffmpeg program decodes, requests in any
// order, and files it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"
#include "plugins/avi/avi_module.h"
#include "plugins/avi/ffmpeg_video_reader.h"
#include "tests/video/video_files.h"

namespace velmora::video::test {
namespace {

using formats::avi::FfmpegVideoReader;
using formats::avi::ReaderOptions;

constexpr ReaderOptions kQuiet{0, 0, false};

struct Container {
  const char* name;
  const char* options;
  int32_t frames;
  double rate;
  const char* source = kSource;
};

// One of each container and a spread of codecs: B-frames and groups of 12 (H.264),
// intra-only (Motion JPEG), a count stated nowhere but in the duration (Matroska),
// a rate that is no whole number, and both WebM codecs.
const Container kContainers[] = {
    {"h264.mp4", "-frames:v 50 -c:v libx264 -g 12 -bf 2 -pix_fmt yuv420p", 50, 25.0},
    {"mjpeg.avi", "-frames:v 50 -c:v mjpeg -q:v 2", 50, 25.0},
    {"mpeg4.mov", "-frames:v 50 -c:v mpeg4 -q:v 2 -g 10", 50, 25.0},
    {"ffv1.mkv", "-frames:v 50 -c:v ffv1", 50, 30000.0 / 1001.0,
     "testsrc2=size=160x120:rate=30000/1001,hue=h=n*15"},
    {"vp8.webm", "-frames:v 50 -c:v libvpx -g 10 -b:v 2M", 50, 25.0},
    {"vp9.webm", "-frames:v 50 -c:v libvpx-vp9 -g 12 -crf 20 -b:v 0", 50, 25.0},
};

// Frame index of the reader as top-down B,G,R,A rows (the order ReferenceFrame gives);
// empty when the reader fails.
std::vector<uint8_t> ReadFrame(FfmpegVideoReader& reader, int32_t index, int32_t rgbOrder = 0) {
  const int32_t width = reader.GetWidth();
  const int32_t height = reader.GetHeight();
  std::vector<uint32_t> block(sizeof(BitmapInfoHeader) / 4 + size_t(width) * height);
  auto* picture = reinterpret_cast<DibImage*>(block.data());
  int32_t err = -1;
  if (reader.GetFrame32(index, picture, &err, rgbOrder) != picture || err != 0) return {};
  EXPECT_EQ(picture->header.width, width);
  EXPECT_EQ(picture->header.height, height);
  EXPECT_EQ(picture->header.bitCount, 32);
  std::vector<uint8_t> rows(size_t(width) * height * 4);
  const auto* pixels = reinterpret_cast<const uint8_t*>(Pixels(picture));
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(&rows[size_t(y) * width * 4], pixels + size_t(height - 1 - y) * width * 4,
                size_t(width) * 4);
  }
  return rows;
}

class VideoReaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const Container& c : kContainers) MakeVideo(c.name, c.options, c.source);
  }
  static void TearDownTestSuite() { RemoveFolder(); }
  static std::string PathOf(const char* name) { return (Folder() / name).string(); }
};

TEST_F(VideoReaderTest, SizeCountAndRateOfEachContainer) {
  for (const Container& c : kContainers) {
    SCOPED_TRACE(c.name);
    FfmpegVideoReader reader(nullptr, kQuiet);
    ASSERT_EQ(reader.Open(PathOf(c.name).c_str()), 1) << reader.reason();
    EXPECT_EQ(reader.IsOpen(), 1);
    EXPECT_EQ(reader.GetWidth(), kWidth);
    EXPECT_EQ(reader.GetHeight(), kHeight);
    EXPECT_EQ(reader.GetFrameCount(), c.frames);
    EXPECT_NEAR(reader.GetFrameRate(), c.rate, 1e-9);
    EXPECT_EQ(reader.GetCurrentFrame(), -1);
    reader.Close();
    EXPECT_EQ(reader.IsOpen(), 0);
    EXPECT_EQ(reader.GetFrameCount(), 0);
  }
}

TEST_F(VideoReaderTest, FramesMatchTheReferenceDecoder) {
  // Forward and backward, near and far: the first, a near step, a seek forward, a seek
  // back into an earlier group, the last.
  const int32_t order[] = {0, 1, 26, 13, 49};
  for (const Container& c : kContainers) {
    SCOPED_TRACE(c.name);
    const auto reference = ReferenceFrames(PathOf(c.name));
    ASSERT_EQ(reference.size(), 50u);
    FfmpegVideoReader reader(nullptr, kQuiet);
    ASSERT_EQ(reader.Open(PathOf(c.name).c_str()), 1) << reader.reason();
    for (int32_t index : order) {
      SCOPED_TRACE(index);
      const std::vector<uint8_t> ours = ReadFrame(reader, index);
      ASSERT_FALSE(ours.empty()) << reader.reason();
      EXPECT_EQ(reader.GetCurrentFrame(), index);
      EXPECT_LT(MeanDifference(ours, reference[size_t(index)]), 1.0);
      // The neighbour is far off, so the comparison above tells frames apart.
      const size_t neighbour = index == 49 ? 48 : size_t(index) + 1;
      EXPECT_GT(MeanDifference(ours, reference[neighbour]), 5.0);
    }
  }
}

// A key-frame read seeks once and decodes the key frame alone: the frame at or before the
// one asked for that the exact read of the same index starts from, with its pixels, and
// an exact read afterwards still gives the frame asked for.
TEST_F(VideoReaderTest, KeyFrameReadDecodesOnePicture) {
  struct Case {
    const char* name;
    int32_t group;  // frames from one key frame to the next
  };
  for (const Case& c : {Case{"h264.mp4", 12}, Case{"mpeg4.mov", 10}, Case{"vp9.webm", 12},
                        Case{"mjpeg.avi", 1}}) {
    SCOPED_TRACE(c.name);
    FfmpegVideoReader exact(nullptr, kQuiet);
    FfmpegVideoReader keys(nullptr, kQuiet);
    ASSERT_EQ(exact.Open(PathOf(c.name).c_str()), 1) << exact.reason();
    ASSERT_EQ(keys.Open(PathOf(c.name).c_str()), 1) << keys.reason();
    std::vector<uint32_t> block(sizeof(BitmapInfoHeader) / 4 + size_t(kWidth) * kHeight);
    auto* picture = reinterpret_cast<DibImage*>(block.data());
    int32_t err = -1;
    int32_t shown = -1;
    ASSERT_EQ(keys.GetKeyFrame32(41, picture, &err, &shown), picture) << keys.reason();
    EXPECT_EQ(err, 0);
    EXPECT_EQ(shown, 41 / c.group * c.group);
    EXPECT_EQ(keys.seeks(), 1);
    EXPECT_EQ(keys.framesDecoded(), 1);
    EXPECT_EQ(keys.GetCurrentFrame(), shown);
    std::vector<uint8_t> rows(size_t(kWidth) * kHeight * 4);
    const auto* pixels = reinterpret_cast<const uint8_t*>(Pixels(picture));
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(&rows[size_t(y) * kWidth * 4], pixels + size_t(kHeight - 1 - y) * kWidth * 4,
                  size_t(kWidth) * 4);
    }
    EXPECT_EQ(rows, ReadFrame(exact, shown));
    EXPECT_EQ(ReadFrame(keys, 41), ReadFrame(exact, 41));
  }
}

TEST_F(VideoReaderTest, AnyOrderGivesTheSequentialPixels) {
  for (const char* name : {"h264.mp4", "vp9.webm", "ffv1.mkv"}) {
    SCOPED_TRACE(name);
    FfmpegVideoReader reader(nullptr, kQuiet);
    ASSERT_EQ(reader.Open(PathOf(name).c_str()), 1) << reader.reason();
    const int32_t count = reader.GetFrameCount();
    std::vector<std::vector<uint8_t>> sequential;
    for (int32_t i = 0; i < count; ++i) sequential.push_back(ReadFrame(reader, i));
    // One seek to the start, then decoding straight through.
    EXPECT_EQ(reader.seeks(), 1);
    EXPECT_EQ(reader.framesDecoded(), count);

    // The frame delivered last is kept: asking again decodes nothing.
    const int64_t decoded = reader.framesDecoded();
    EXPECT_EQ(ReadFrame(reader, count - 1), sequential.back());
    EXPECT_EQ(reader.framesDecoded(), decoded);

    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int32_t index : order) {
      ASSERT_EQ(ReadFrame(reader, index), sequential[static_cast<size_t>(index)])
          << "frame " << index;
    }
  }
}

TEST_F(VideoReaderTest, OrdersDepthsAndIndexesOutOfRange) {
  FfmpegVideoReader reader(nullptr, kQuiet);
  ASSERT_EQ(reader.Open(PathOf("h264.mp4").c_str()), 1) << reader.reason();
  const std::vector<uint8_t> bgra = ReadFrame(reader, 7, 0);
  const std::vector<uint8_t> rgba = ReadFrame(reader, 7, 1);
  ASSERT_EQ(bgra.size(), rgba.size());
  for (size_t i = 0; i < bgra.size(); i += 4) {
    ASSERT_EQ(bgra[i], rgba[i + 2]);
    ASSERT_EQ(bgra[i + 1], rgba[i + 1]);
    ASSERT_EQ(bgra[i + 2], rgba[i]);
    ASSERT_EQ(bgra[i + 3], 255);
  }

  // The 24-bit form carries the same bytes in padded bottom-up rows.
  const int64_t rowBytes = Row24Bytes(kWidth);
  std::vector<uint8_t> block(sizeof(BitmapInfoHeader) + size_t(rowBytes) * kHeight + 4, 0xAB);
  auto* picture = reinterpret_cast<Image24*>(block.data());
  int32_t err = -1;
  ASSERT_EQ(reader.GetFrame24(7, picture, &err, 0), picture);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(picture->header.bitCount, 24);
  const uint8_t* bytes = Bytes(picture);
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = bytes + (kHeight - 1 - y) * rowBytes;
    for (int x = 0; x < kWidth; ++x) {
      const size_t at = (size_t(y) * kWidth + x) * 4;
      ASSERT_EQ(row[3 * x], bgra[at]);
      ASSERT_EQ(row[3 * x + 1], bgra[at + 1]);
      ASSERT_EQ(row[3 * x + 2], bgra[at + 2]);
    }
  }

  // Past the end the last frame stands in; a negative index gives nothing.
  const std::vector<uint8_t> last = ReadFrame(reader, 49);
  EXPECT_EQ(ReadFrame(reader, 60), last);
  EXPECT_TRUE(ReadFrame(reader, -1).empty());
  EXPECT_FALSE(reader.reason().empty());
  // A closed reader fails.
  reader.Close();
  EXPECT_TRUE(ReadFrame(reader, 0).empty());
}

TEST_F(VideoReaderTest, PixelCapRefusesBeforeDecoding) {
  const std::string path = PathOf("h264.mp4");
  FfmpegVideoReader under(nullptr, ReaderOptions{kWidth * kHeight - 1, 0, false});
  EXPECT_EQ(under.Open(path.c_str()), 0);
  EXPECT_EQ(under.reason(), "Video size out of range.");
  EXPECT_EQ(under.framesDecoded(), 0);
  FfmpegVideoReader at(nullptr, ReaderOptions{kWidth * kHeight, 1, false});
  EXPECT_EQ(at.Open(path.c_str()), 1) << at.reason();
  EXPECT_FALSE(ReadFrame(at, 3).empty());
}

TEST_F(VideoReaderTest, RefusesWhatIsNoLocalVideo) {
  const std::vector<uint8_t> mp4 = ReadBytes(PathOf("h264.mp4"));
  ASSERT_FALSE(mp4.empty());
  std::vector<uint8_t> garbage(4000);
  std::mt19937 random(3);
  for (uint8_t& byte : garbage) byte = static_cast<uint8_t>(random());
  const std::string concat = "ffconcat version 1.0\nfile '" + PathOf("h264.mp4") + "'\n";
  const std::string playlist =
      "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" + PathOf("h264.mp4") + "\n#EXT-X-ENDLIST\n";
  const std::string sdp =
      "v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\n"
      "m=video 5004 RTP/AVP 96\na=rtpmap:96 H264/90000\n";
  MakeVideo("still.png", "-frames:v 1");
  const std::vector<uint8_t> png = ReadBytes(PathOf("still.png"));

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty.mp4", {}},
      {"garbage.mp4", garbage},
      {"head-only.mp4", {mp4.begin(), mp4.begin() + 64}},
      {"without-index.mp4", {mp4.begin(), mp4.begin() + long(mp4.size() * 2 / 3)}},
      // Formats that read other files or the network by reference are never opened.
      {"list.mp4", {concat.begin(), concat.end()}},
      {"playlist.mp4", {playlist.begin(), playlist.end()}},
      {"session.mp4", {sdp.begin(), sdp.end()}},
      // Nor are single pictures.
      {"picture.mp4", png},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = PathOf(c.name);
    WriteBytes(path, c.bytes.data(), c.bytes.size());
    FfmpegVideoReader reader(nullptr, kQuiet);
    EXPECT_EQ(reader.Open(path.c_str()), 0);
    EXPECT_FALSE(reader.reason().empty());
    EXPECT_EQ(reader.IsOpen(), 0);
    EXPECT_TRUE(ReadFrame(reader, 0).empty());
  }
  FfmpegVideoReader missing(nullptr, kQuiet);
  EXPECT_EQ(missing.Open(PathOf("no such file.mp4").c_str()), 0);
  EXPECT_EQ(missing.Open(nullptr), 0);

  // A name that looks like a protocol is still a local file.
  const std::string colon = PathOf("http:clip.mp4");
  WriteBytes(colon, mp4.data(), mp4.size());
  FfmpegVideoReader local(nullptr, kQuiet);
  EXPECT_EQ(local.Open(colon.c_str()), 1) << local.reason();
}

TEST_F(VideoReaderTest, CutStreamDeliversWhatItHolds) {
  // The index at the front and the pictures cut short: opening works, frames beyond the
  // cut give the last picture that decoded or fail, never more.
  const std::string whole =
      MakeVideo("faststart.mp4", "-frames:v 50 -c:v libx264 -g 12 -movflags +faststart");
  ASSERT_FALSE(whole.empty());
  const std::vector<uint8_t> bytes = ReadBytes(whole);
  const std::string cut = PathOf("cut.mp4");
  WriteBytes(cut, bytes.data(), bytes.size() / 2);
  FfmpegVideoReader reader(nullptr, kQuiet);
  ASSERT_EQ(reader.Open(cut.c_str()), 1) << reader.reason();
  EXPECT_EQ(reader.GetFrameCount(), 50);
  const std::vector<uint8_t> first = ReadFrame(reader, 0);
  ASSERT_FALSE(first.empty());
  EXPECT_LT(MeanDifference(first, ReferenceFrames(whole).at(0)), 1.0);
  for (int32_t index : {49, 30, 48}) {
    const std::vector<uint8_t> late = ReadFrame(reader, index);
    if (!late.empty()) {
      EXPECT_EQ(late.size(), first.size());
    }
  }
}

// A stream whose pictures change size midway (two encodings joined) is scaled to the
// size the file states. The scaler works in runs of pixels wider than a row of odd
// width, so it must never be let loose on the caller's picture itself: the words after
// the picture stay as they were.
TEST_F(VideoReaderTest, SizeChangeMidStreamStaysInsideThePicture) {
  const struct {
    const char* second;  // size of the second half; the first is 62 x 46
  } cases[] = {{"90x70"}, {"38x26"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    const std::string first = MakeVideo("first.ts", "-t 1 -c:v libx264 -bf 0",
                                        "testsrc=size=62x46:rate=10");
    const std::string second =
        MakeVideo("second.ts", "-t 1 -c:v libx264 -bf 0 -output_ts_offset 1",
                  std::string("testsrc=size=") + c.second + ":rate=10");
    ASSERT_FALSE(first.empty() || second.empty());
    const std::string joined = PathOf("joined.mkv");
    ASSERT_TRUE(test::Run("cat '" + first + "' '" + second + "' > '" + PathOf("joined.ts") + "'"));
    ASSERT_TRUE(test::Run("ffmpeg -nostdin -v error -y -i '" + PathOf("joined.ts") + "' -c copy '" +
                    joined + "'"));
    FfmpegVideoReader reader(nullptr, kQuiet);
    ASSERT_EQ(reader.Open(joined.c_str()), 1) << reader.reason();
    ASSERT_EQ(reader.GetWidth(), 62);
    ASSERT_EQ(reader.GetHeight(), 46);
    constexpr size_t kGuardWords = 64;
    constexpr uint32_t kGuard = 0xA5C3E1F7u;
    const size_t words = sizeof(BitmapInfoHeader) / 4 + size_t{62} * 46;
    for (const int32_t index : {2, 15, 19}) {
      SCOPED_TRACE(index);
      std::vector<uint32_t> block(words + kGuardWords, kGuard);
      auto* picture = reinterpret_cast<DibImage*>(block.data());
      int32_t err = -1;
      ASSERT_EQ(reader.GetFrame32(index, picture, &err, 0), picture);
      EXPECT_EQ(std::count(block.begin() + long(words), block.end(), kGuard), long(kGuardWords));
    }
  }
}

TEST(VideoModuleTest, ServesTheVideoContainers) {
  formats::avi::AviModule module;
  EXPECT_EQ(module.IsVideoModule(), 1);
  EXPECT_EQ(module.IsVideoFile("clip.mp4"), 1);
  EXPECT_STREQ(module.GetExtensions(), ".avi .mp4 .mov .m4v .mkv .webm");
  EXPECT_EQ(module.CanRead32(), 0);
  VideoReader* reader = module.CreateVideoReader();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->IsOpen(), 0);
  reader->Close();
  reader->ReleaseFrames();
  delete reader;
}

}  // namespace
}  // namespace velmora::video::test
