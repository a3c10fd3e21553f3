// The staged velmora-cli maps the big decoding libraries (FFmpeg's, libheif, libwebp,
// exiv2, Little CMS) only once a file needs them: the loader's own record of what it
// mapped, per process, is read back after each run.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/abi/library_table.h"
#include "plugins/common/codec_module.h"
#include "tests/pipeline/cli_run.h"
#include "tests/video/video_files.h"

namespace velmora::video::test {
namespace {

namespace fs = std::filesystem;
using velmora::testing::CliRun;
using velmora::testing::Quoted;
using velmora::testing::RunCli;

const std::vector<std::string> kFfmpeg = {"libavformat.so", "libavcodec.so", "libswscale.so",
                                          "libvelmora_avi_codec.so"};
const std::vector<std::string> kHeavy = {"libavformat.so", "libavcodec.so", "libswscale.so",
                                         "libheif.so",     "libwebp.so",    "libexiv2.so",
                                         "liblcms2.so",    "_codec.so"};

void UseRegistry(const fs::path& installation, const std::string& name) {
  const std::string registry = (Folder() / name).string();
  std::ofstream(registry) << "InstallPath=" << installation.string() << "\nMajor=1\nMinor=0\n";
  setenv("VELMORA_REGISTRY", registry.c_str(), 1);
}

struct TracedRun {
  CliRun run;
  std::string loaded;  // the loader's "file=" lines of every process of the run
};

// Runs velmora-cli with the loader reporting each library it maps.
TracedRun RunTraced(const std::string& arguments) {
  const fs::path traces = Folder() / "traces";
  fs::remove_all(traces);
  fs::create_directories(traces);
  setenv("LD_DEBUG", "files", 1);
  setenv("LD_DEBUG_OUTPUT", (traces / "ld").c_str(), 1);
  TracedRun traced{RunCli(arguments, true), ""};
  unsetenv("LD_DEBUG");
  unsetenv("LD_DEBUG_OUTPUT");
  for (const auto& entry : fs::directory_iterator(traces)) {
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);)
      if (line.find("file=") != std::string::npos) traced.loaded += line + "\n";
  }
  return traced;
}

bool Maps(const TracedRun& traced, const std::string& library) {
  return traced.loaded.find(library) != std::string::npos;
}

class LibraryLoadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UseRegistry(VELMORA_STAGE_DIR, "stage.reg");
    clip_ = MakeVideo("clip.mp4", "-frames:v 30 -c:v libx264 -pix_fmt yuv420p");
    png_ = MakeVideo("small.png", "-frames:v 1", "color=c=red:size=8x8");
  }
  static void TearDownTestSuite() { RemoveFolder(); }
  void SetUp() override { UseRegistry(VELMORA_STAGE_DIR, "stage.reg"); }
  static inline std::string clip_;
  static inline std::string png_;
};

TEST_F(LibraryLoadingTest, APlainPictureMapsNoneOfTheBigLibraries) {
  ASSERT_FALSE(png_.empty());
  const fs::path out = Folder() / "small.jpg";
  // info, and a thumbnail written as JPEG: both hand over every writer's settings.
  for (const std::string& arguments :
       {"info " + Quoted(png_), "thumbnail " + Quoted(png_) + " " + Quoted(out) + " --size 4x4"}) {
    SCOPED_TRACE(arguments);
    const TracedRun traced = RunTraced(arguments);
    ASSERT_EQ(traced.run.status, 0) << traced.run.output << traced.run.errors;
    ASSERT_TRUE(Maps(traced, "libc.so")) << "the loader's record is missing";
    for (const std::string& library : kHeavy) EXPECT_FALSE(Maps(traced, library)) << library;
  }
}

TEST_F(LibraryLoadingTest, EachFileMapsOnlyTheLibrariesItNeeds) {
  ASSERT_FALSE(clip_.empty());
  ASSERT_FALSE(png_.empty());
  const TracedRun video = RunTraced("info " + Quoted(clip_));
  EXPECT_EQ(video.run.status, 0) << video.run.errors;
  EXPECT_NE(video.run.output.find("160 x 120, video, 30 frames"), std::string::npos)
      << video.run.output;
  for (const std::string& library : kFfmpeg) EXPECT_TRUE(Maps(video, library)) << library;
  EXPECT_FALSE(Maps(video, "libheif.so"));  // (libavcodec itself brings libwebp along)

  // A WebP written and read back needs libwebp, and FFmpeg not at all.
  const fs::path webp = Folder() / "small.webp";
  const TracedRun written = RunTraced("convert " + Quoted(png_) + " " + Quoted(webp));
  ASSERT_EQ(written.run.status, 0) << written.run.output << written.run.errors;
  const TracedRun read = RunTraced("info " + Quoted(webp));
  EXPECT_EQ(read.run.status, 0) << read.run.errors;
  EXPECT_NE(read.run.output.find("8 x 8"), std::string::npos) << read.run.output;
  for (const TracedRun* traced : {&written, &read}) {
    EXPECT_TRUE(Maps(*traced, "libwebp.so"));
    for (const std::string& library : kFfmpeg) EXPECT_FALSE(Maps(*traced, library)) << library;
    EXPECT_FALSE(Maps(*traced, "libheif.so"));
  }
}

// An installation whose codec libraries are missing still starts, lists its formats and
// reads what needs no codec; a video fails with the reason instead of crashing.
TEST_F(LibraryLoadingTest, AMissingCodecLibraryIsAnErrorWithItsReason) {
  ASSERT_FALSE(clip_.empty());
  ASSERT_FALSE(png_.empty());
  const fs::path stage = VELMORA_STAGE_DIR;
  const fs::path copy = Folder() / "installation";
  fs::create_directories(copy / "System");
  for (const auto& entry : fs::directory_iterator(stage))
    if (entry.path().filename() != "System")
      fs::create_symlink(entry.path(), copy / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(stage / "System"))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), copy / "System" / entry.path().filename());
  UseRegistry(copy, "copy.reg");

  const CliRun picture = RunCli("info " + Quoted(png_), true);
  EXPECT_EQ(picture.status, 0) << picture.errors;
  const CliRun video = RunCli("info " + Quoted(clip_), true);
  EXPECT_NE(video.status, 0);
  EXPECT_NE(video.errors.find("libvelmora_avi_codec.so"), std::string::npos) << video.errors;
}

// A plug-in answers the host's start-up questions for its codec; the answers must be the
// codec's own, or the host would offer what the codec can't do (or hide what it can).
TEST(CodecLibraries, EachPlugInAnswersAsItsCodecDoes) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"AVI.pio", "libvelmora_avi_codec.so"},
      {"HEIC.pio", "libvelmora_heic_codec.so"},
      {"AVIF.pio", "libvelmora_avif_codec.so"},
      {"WEBP.pio", "libvelmora_webp_codec.so"},
      {"TIFF.pio", "libvelmora_tiff_codec.so"}};
  const fs::path system = fs::path(VELMORA_STAGE_DIR) / "System";
  for (const auto& [plugin, codec] : pairs) {
    SCOPED_TRACE(plugin);
    void* library = dlopen((system / plugin).c_str(), RTLD_NOW | RTLD_LOCAL);
    void* codecLibrary = dlopen((system / "codecs" / codec).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    ASSERT_NE(codecLibrary, nullptr) << dlerror();
    auto entry = reinterpret_cast<LibEntryPointFn>(dlsym(library, kLibEntryPointName));
    auto open = reinterpret_cast<plugin::OpenCodecFn>(dlsym(codecLibrary, plugin::kOpenCodecName));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(open, nullptr);
    LibraryTable* table = entry();
    ASSERT_EQ(table->GetModuleCount(), 1);
    auto* thin = static_cast<ModuleTable*>(table->GetModule(0));
    const plugin::HostContext context;
    ModuleTable* real = open(&context);
    ASSERT_NE(real, nullptr);
    EXPECT_STREQ(thin->GetExtensions(), real->GetExtensions());
    EXPECT_STREQ(thin->GetMoreExtensions(), real->GetMoreExtensions());
    EXPECT_STREQ(thin->GetDescription(), real->GetDescription());
    EXPECT_EQ(thin->IsVideoModule(), real->IsVideoModule());
    EXPECT_EQ(thin->CanRead24(), real->CanRead24());
    EXPECT_EQ(thin->CanRead32(), real->CanRead32());
    EXPECT_EQ(thin->CanReadScaled24(), real->CanReadScaled24());
    EXPECT_EQ(thin->CanReadScaled32(), real->CanReadScaled32());
    EXPECT_EQ(thin->CanMakeThumbnail(), real->CanMakeThumbnail());
    EXPECT_EQ(thin->CanWrite24(), real->CanWrite24());
    EXPECT_EQ(thin->CanWrite32(), real->CanWrite32());
  }
}

}  // namespace
}  // namespace velmora::video::test
