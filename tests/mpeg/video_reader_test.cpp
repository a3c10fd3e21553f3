// The module and its video reader: what the module answers, which files open, the
// frame store, forward decoding versus seeking, both picture depths and byte orders,
// and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "plugins/mpeg/mpeg_module.h"
#include "plugins/mpeg/mpeg_video_reader.h"
#include "tests/mpeg/mpeg_test_support.h"

namespace velmora::formats::mpeg::test {
namespace {

TEST(MpegModule, Answers) {
  MpegModule module;
  EXPECT_STREQ(module.GetExtensions(), ".mpg");
  EXPECT_STREQ(module.GetMoreExtensions(), ".mpeg .dat");
  EXPECT_STREQ(module.GetDescription(), "MPEG (Motion Pictures Experts Group)");
  EXPECT_EQ(module.IsVideoModule(), 1);
  EXPECT_EQ(module.IsVideoFile(Fixture("mpeg1.m1v").c_str()), 1);
  ImageInfo info;
  EXPECT_EQ(module.GetImageInfo(Fixture("mpeg1.m1v").c_str(), &info), 1);
  int32_t err = 0;
  EXPECT_EQ(module.ReadImage32(Fixture("mpeg1.m1v").c_str(), nullptr, &err, 0), nullptr);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(module.CanRead32() + module.CanRead24() + module.CanWrite32() + module.CanWrite24() +
                module.CanMakeThumbnail() + module.CanReadScaled32(),
            0);
  VideoReader* reader = module.CreateVideoReader();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->IsOpen(), 0);
  EXPECT_EQ(reader->GetCurrentFrame(), -1);
  EXPECT_EQ(reader->GetBitsPerPixel(), 24);
  reader->Close();
  reader->ReleaseFrames();
  delete reader;
}

TEST(OpenFile, WhichFilesOpen) {
  const std::vector<uint8_t> elementary = ReadFile(Fixture("mpeg1.m1v"));
  const std::vector<uint8_t> image = ReadFile(Fixture("videocd.dat"));
  std::vector<uint8_t> garbage(4096);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  // A group of pictures first: a stream must start with a sequence, pack or video code.
  std::vector<uint8_t> groupFirst = {0, 0, 1, 0xB8, 0, 8, 0, 0};
  groupFirst.insert(groupFirst.end(), elementary.begin(), elementary.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t opens;
  };
  const Case cases[] = {
      {"stream.mpg", elementary, 1},
      {"stream.mpeg", elementary, 1},
      // A video-CD image must be a RIFF file, whatever the case of its extension.
      {"stream.DAT", elementary, 0},
      {"image.DaT", image, 1},
      {"image.mpg", image, 0},  // sector headers are data when the name is not .dat
      {"garbage.mpg", garbage, 0},
      {"empty.mpg", {}, 0},
      {"group_first.mpg", groupFirst, 0},
      {"transport.mpg", ReadFile(Fixture("transport.ts")), 0},
  };
  for (const Case& c : cases) {
    const std::string path = TempPath(c.name);
    WriteFile(path, c.bytes);
    MpegVideoReader reader(nullptr);
    EXPECT_EQ(reader.Open(path.c_str()), c.opens) << c.name;
    EXPECT_EQ(reader.IsOpen(), c.opens) << c.name;
    std::remove(path.c_str());
  }
  MpegVideoReader reader(nullptr);
  EXPECT_EQ(reader.Open(TempPath("missing.mpg").c_str()), 0);
  EXPECT_EQ(reader.Open(nullptr), 0);
}

TEST(FrameStore, FirstSlotHoldsTheFrameDeliveredLast) {
  MpegVideoReader reader(nullptr);
  ASSERT_EQ(reader.Open(Fixture("mpeg1.m1v").c_str()), 1);
  OwnedPicture picture(128, 96);
  int32_t err = 1;
  ASSERT_NE(reader.GetFrame32(4, picture.get(), &err, 0), nullptr);
  EXPECT_EQ(reader.GetCurrentFrame(), 4);
  EXPECT_EQ(reader.store().Index(0), 4);
  EXPECT_EQ(reader.store().Stamp(0), -1);
  const std::vector<uint32_t> first = picture.pixels();
  // The same frame again decodes nothing.
  const int64_t decoded = reader.framesDecoded();
  OwnedPicture again(128, 96);
  ASSERT_NE(reader.GetFrame32(4, again.get(), &err, 0), nullptr);
  EXPECT_EQ(reader.framesDecoded(), decoded);
  EXPECT_EQ(again.pixels(), first);
  // A new frame reuses the first slot; the counter has handed out one stamp each time.
  ASSERT_NE(reader.GetFrame32(7, picture.get(), &err, 0), nullptr);
  EXPECT_EQ(reader.store().Index(0), 7);
  EXPECT_EQ(reader.store().Index(1), -1);
  EXPECT_EQ(reader.store().counter(), 3);
  reader.ReleaseFrames();
  EXPECT_EQ(reader.store().Buffer(0), nullptr);
  EXPECT_EQ(reader.store().Index(0), -1);
}

TEST(FrameAccess, NearFramesDecodeForwardFarFramesSeek) {
  MpegVideoReader reader(nullptr);
  ASSERT_EQ(reader.Open(Fixture("dropframe.m2v").c_str()), 1);
  ASSERT_GT(reader.GetFrameCount(), 600);
  OwnedPicture picture(32, 32);
  int32_t err = 1;
  ASSERT_NE(reader.GetFrame32(100, picture.get(), &err, 0), nullptr);
  const int64_t at100 = reader.framesDecoded();
  ASSERT_NE(reader.GetFrame32(105, picture.get(), &err, 0), nullptr);
  const int64_t at105 = reader.framesDecoded();
  EXPECT_LE(at105 - at100, 5);  // the reference frames up to 105, and 105 itself
  // Decoding forward to 500 would take hundreds of frames; the seek starts at the
  // group holding it (groups of 150 frames).
  ASSERT_NE(reader.GetFrame32(500, picture.get(), &err, 0), nullptr);
  EXPECT_LT(reader.framesDecoded() - at105, 160);
  EXPECT_EQ(reader.GetCurrentFrame(), 500);
}

// A key-frame read finds the group by its headers and reconstructs its I picture alone,
// the same picture an exact read of that frame gives.
TEST(FrameAccess, KeyFrameReadDecodesTheGroupsIPictureAlone) {
  MpegVideoReader keys(nullptr);
  MpegVideoReader exact(nullptr);
  ASSERT_EQ(keys.Open(Fixture("dropframe.m2v").c_str()), 1);
  ASSERT_EQ(exact.Open(Fixture("dropframe.m2v").c_str()), 1);
  OwnedPicture key(32, 32);
  OwnedPicture same(32, 32);
  int32_t err = 1;
  int32_t shown = -1;
  ASSERT_NE(keys.GetKeyFrame32(500, key.get(), &err, &shown), nullptr);
  EXPECT_EQ(err, 0);
  // Groups of 150 frames: the one holding 500 starts at 450.
  EXPECT_EQ(shown, 450);
  EXPECT_EQ(keys.framesDecoded(), 1);
  EXPECT_EQ(keys.GetCurrentFrame(), 450);
  ASSERT_NE(exact.GetFrame32(shown, same.get(), &err, 0), nullptr);
  const size_t bytes = size_t(exact.GetWidth()) * exact.GetHeight() * 4;
  EXPECT_EQ(std::memcmp(Pixels(key.get()), Pixels(same.get()), bytes), 0);
  // Past the end there is no key frame to give.
  EXPECT_EQ(keys.GetKeyFrame32(keys.GetFrameCount(), key.get(), &err, &shown), nullptr);
  EXPECT_EQ(err, 1);
}

TEST(FrameAccess, EveryFrameInOrderIsDecodedOnce) {
  // In stream order each reference frame comes before the B frames shown ahead of it;
  // once those are fetched, the reference frame must still be found, not decoded
  // again from the start of its group.
  MpegVideoReader reader(nullptr);
  ASSERT_EQ(reader.Open(Fixture("mpeg2_program.mpg").c_str()), 1);
  const int32_t count = reader.GetFrameCount();
  ASSERT_GT(count, 20);
  OwnedPicture picture(reader.GetWidth(), reader.GetHeight());
  int32_t err = 1;
  for (int32_t i = 0; i < count; ++i) {
    ASSERT_NE(reader.GetFrame32(i, picture.get(), &err, 0), nullptr) << i;
    ASSERT_EQ(reader.GetCurrentFrame(), i);
  }
  EXPECT_EQ(reader.framesDecoded(), count);
}

TEST(FrameAccess, BothDepthsAndByteOrders) {
  // 150 pixels a row: 24-bit rows of 450 bytes padded to 452.
  MpegVideoReader reader(nullptr);
  ASSERT_EQ(reader.Open(Fixture("mpeg2_program.mpg").c_str()), 1);
  const int width = 150;
  const int height = 100;
  OwnedPicture bgr(width, height);
  OwnedPicture rgb(width, height);
  int32_t err = 1;
  ASSERT_NE(reader.GetFrame32(3, bgr.get(), &err, 0), nullptr);
  ASSERT_NE(reader.GetFrame32(3, rgb.get(), &err, 1), nullptr);
  EXPECT_EQ(bgr.get()->header.width, width);
  EXPECT_EQ(bgr.get()->header.height, height);
  EXPECT_EQ(bgr.get()->header.bitCount, 32);
  const std::vector<uint32_t> a = bgr.pixels();
  const std::vector<uint32_t> b = rgb.pixels();
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i] >> 24, 255u);
    ASSERT_EQ(b[i], (a[i] & 0xFF00FF00u) | ((a[i] >> 16) & 0xFF) | ((a[i] & 0xFF) << 16));
  }
  const size_t row = 452;
  for (int order = 0; order < 2; ++order) {
    std::vector<uint8_t> block(40 + row * height, 0xEE);
    Image24* image = reinterpret_cast<Image24*>(block.data());
    ASSERT_EQ(reader.GetFrame24(3, image, &err, order), image);
    EXPECT_EQ(image->header.bitCount, 24);
    for (int y = 0; y < height; ++y) {
      const uint8_t* line = block.data() + 40 + row * y;
      for (int x = 0; x < width; ++x) {
        const uint32_t pixel = a[static_cast<size_t>(y) * width + x];
        const uint8_t blue = pixel & 0xFF, green = (pixel >> 8) & 0xFF, red = (pixel >> 16) & 0xFF;
        ASSERT_EQ(line[3 * x], order == 0 ? blue : red);
        ASSERT_EQ(line[3 * x + 1], green);
        ASSERT_EQ(line[3 * x + 2], order == 0 ? red : blue);
      }
      EXPECT_EQ(line[450], 0);
      EXPECT_EQ(line[451], 0);
    }
  }
}

TEST(FrameAccess, ColoursAgreeWithThePeerDecoder) {
  // The peer's chroma filters differ from ours, so only a close agreement (it rounds
  // chroma up to full resolution when asked to): it catches swapped channels, a
  // flipped picture or a wrong matrix.
  const std::string path = Fixture("mpeg1.m1v");
  const std::string command = "ffmpeg -nostdin -v error -i '" + path +
                              "' -frames:v 1 -sws_flags +accurate_rnd+full_chroma_int -f rawvideo "
                              "-pix_fmt rgb24 - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<uint8_t> reference(128 * 96 * 3);
  const size_t n = fread(reference.data(), 1, reference.size(), pipe);
  ASSERT_EQ(pclose(pipe), 0) << "ffmpeg must be installed";
  ASSERT_EQ(n, reference.size());
  MpegVideoReader reader(nullptr);
  ASSERT_EQ(reader.Open(path.c_str()), 1);
  OwnedPicture picture(128, 96);
  int32_t err = 1;
  ASSERT_NE(reader.GetFrame32(0, picture.get(), &err, 1), nullptr);
  const std::vector<uint32_t> pixels = picture.pixels();
  std::vector<uint8_t> ours;
  for (int y = 95; y >= 0; --y) {  // bottom-up rows
    for (int x = 0; x < 128; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * 128 + x];
      ours.push_back(p & 0xFF);
      ours.push_back((p >> 8) & 0xFF);
      ours.push_back((p >> 16) & 0xFF);
    }
  }
  EXPECT_GT(PsnrDb(ours, reference), 36.0);
}

TEST(FrameAccess, IndexPastTheEndDeliversWhatTheDecoderHolds) {
  MpegVideoReader reader(nullptr);
  ASSERT_EQ(reader.Open(Fixture("mpeg1.m1v").c_str()), 1);
  OwnedPicture picture(128, 96);
  int32_t err = 1;
  EXPECT_NE(reader.GetFrame32(reader.GetFrameCount() + 5, picture.get(), &err, 0), nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_NE(reader.GetFrame32(-3, picture.get(), &err, 0), nullptr);
  EXPECT_EQ(err, 0);
  // Before opening (and after closing) nothing is delivered.
  reader.Close();
  EXPECT_EQ(reader.GetFrame32(0, picture.get(), &err, 0), nullptr);
  EXPECT_EQ(err, 1);
}

// Damaged files: cut short anywhere, or with bytes overwritten, they open or not, and
// every frame request on an opened reader returns a picture.
void FetchEverything(const std::string& path) {
  MpegVideoReader reader(nullptr);
  if (reader.Open(path.c_str()) == 0) return;
  const int32_t count = std::min(reader.GetFrameCount(), 64);
  OwnedPicture picture(reader.GetWidth(), reader.GetHeight());
  int32_t err = 1;
  for (int32_t i = 0; i < count; ++i) {
    ASSERT_NE(reader.GetFrame32(i, picture.get(), &err, 0), nullptr);
    ASSERT_EQ(err, 0);
  }
  for (int32_t i : {count - 1, 0, count / 2, count + 3}) {
    ASSERT_NE(reader.GetFrame32(i, picture.get(), &err, 1), nullptr);
  }
}

TEST(DamagedFiles, TruncatedAnywhere) {
  for (const char* name : {"mpeg1_system.mpg", "mpeg2_program.mpg", "interlaced_tff.mpg",
                           "chroma422.mpg", "videocd.dat"}) {
    const std::vector<uint8_t> bytes = ReadFile(Fixture(name));
    const std::string path = TempPath(std::string("cut_") + name);
    for (size_t cut = 1; cut < bytes.size(); cut += bytes.size() / 29 + 1) {
      WriteFile(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      FetchEverything(path);
    }
    std::remove(path.c_str());
  }
}

TEST(DamagedFiles, BytesOverwritten) {
  std::mt19937 random(11);
  for (const char* name :
       {"mpeg1.m1v", "mpeg2_program.mpg", "interlaced_bff.m2v", "chroma422.mpg", "videocd.dat"}) {
    const std::vector<uint8_t> original = ReadFile(Fixture(name));
    const std::string path = TempPath(std::string("bad_") + name);
    for (int variant = 0; variant < 12; ++variant) {
      std::vector<uint8_t> bytes = original;
      std::uniform_int_distribution<size_t> position(0, bytes.size() - 1);
      for (int k = 0; k < 1 + variant * 4; ++k) {
        bytes[position(random)] = static_cast<uint8_t>(random());
      }
      WriteFile(path, bytes);
      SCOPED_TRACE(std::string(name) + " variant " + std::to_string(variant));
      FetchEverything(path);
    }
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace velmora::formats::mpeg::test
