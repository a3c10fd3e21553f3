// velmora-cli of the staged installation on video files: their information, the
// thumbnail of the frame a tenth of the way in, and damaged files refused cleanly.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/pipeline/cli_run.h"
#include "tests/video/video_files.h"

namespace velmora::video::test {
namespace {

using velmora::testing::CliRun;
using velmora::testing::Quoted;
using velmora::testing::RunCli;

// A suite-wide fixture: the registry, the environment variable and the clip are made once and
// shared by every test, and the folder is removed only after the last test.
class VideoCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string registry = (Folder() / "key.reg").string();
    std::ofstream(registry) << "InstallPath=" VELMORA_STAGE_DIR "\nMajor=1\nMinor=0\n";
    // setenv with overwrite 1 replaces any value already in the environment, so the staged
    // installation is the one velmora-cli finds.
    setenv("VELMORA_REGISTRY", registry.c_str(), 1);
    // 95 frames with a key frame every 25; MakeVideo returns "" when ffmpeg fails, which each test
    // checks before using clip_.
    clip_ = MakeVideo("clip.mp4", "-frames:v 95 -c:v libx264 -g 25 -pix_fmt yuv420p");
  }
  static void TearDownTestSuite() { RemoveFolder(); }
  static inline std::string clip_;
};

TEST_F(VideoCliTest, InfoOfAVideo) {
  ASSERT_FALSE(clip_.empty());
  // The expected text comes straight from set-up: 160 x 120 from kSource, 95 from -frames:v, 25
  // from its rate.
  const CliRun run = RunCli("info " + Quoted(clip_));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("160 x 120, video, 95 frames at 25 frames per second"),
            std::string::npos)
      << run.output;
}

TEST_F(VideoCliTest, ThumbnailIsTheFrameATenthOfTheWayIn) {
  ASSERT_FALSE(clip_.empty());
  const std::string out = (Folder() / "thumb.bmp").string();
  // The video's own size: the frame comes through unscaled and can be compared.
  const CliRun run = RunCli("thumbnail " + Quoted(clip_) + " " + Quoted(out) + " --size 160x120");
  ASSERT_EQ(run.status, 0) << run.output;
  int width = 0;
  int height = 0;
  // ReadBmp gives top-down B,G,R,A rows, the layout ReferenceFrames uses, so MeanDifference
  // compares them byte for byte.
  const std::vector<uint8_t> thumbnail = ReadBmp(out, width, height);
  ASSERT_EQ(width, kWidth);
  ASSERT_EQ(height, kHeight);
  // 95 frames: frame 9.
  const auto reference = ReferenceFrames(clip_);
  ASSERT_EQ(reference.size(), 95u);
  // A tenth of 95 is 9.5, taken as frame 9; the bound against frame 10 shows the check tells
  // neighbours apart, since each frame's hue turns 15 degrees.
  EXPECT_LT(MeanDifference(thumbnail, reference[9]), 1.5);
  EXPECT_GT(MeanDifference(thumbnail, reference[10]), 5.0);

  const std::string small = (Folder() / "small.png").string();
  const CliRun fitted =
      RunCli("thumbnail " + Quoted(clip_) + " " + Quoted(small) + " --size 80x80");
  EXPECT_EQ(fitted.status, 0) << fitted.output;
  const CliRun info = RunCli("info " + Quoted(small));
  // The 80x80 box keeps the 4:3 shape: 160x120 halves to 80 x 60.
  EXPECT_NE(info.output.find("80 x 60"), std::string::npos) << info.output;
}

TEST_F(VideoCliTest, DamagedVideosFailWithAReason) {
  ASSERT_FALSE(clip_.empty());
  const std::vector<uint8_t> bytes = ReadBytes(clip_);
  std::vector<uint8_t> garbage(3000);
  // Multiplication binds before the shift, so each byte is the low 8 bits of i*7919/8; the noise
  // is the same every run.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919 >> 3);
  const std::string truncated = (Folder() / "truncated.mp4").string();
  const std::string noise = (Folder() / "noise.mp4").string();
  // Half the clip: it starts as the real file but is cut short.
  WriteBytes(truncated, bytes.data(), bytes.size() / 2);
  WriteBytes(noise, garbage.data(), garbage.size());
  for (const std::string& path : {truncated, noise}) {
    SCOPED_TRACE(path);
    for (const std::string& command :
         {"info " + Quoted(path),
          "thumbnail " + Quoted(path) + " " + Quoted(Folder() / "x.png") + " --size 80x80"}) {
      const CliRun run = RunCli(command, true);
      // A refusal, not a crash (a signal would read as -1 or 128 and over).
      EXPECT_EQ(run.status, 1) << run.output << run.errors;
      EXPECT_NE(run.errors.find("Unable to open video"), std::string::npos) << run.errors;
    }
  }
}

}  // namespace
}  // namespace velmora::video::test
