// velmora-cli pointed at hostile and careless input: files that promise more than they
// hold, outputs that cannot be written, destinations that are links or special files.
// Runs the staged program and looks at how it ends, what it prints and what it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/hostile/program_run.h"
#include "tests/pipeline/staged_install.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::RunProgram;
using testing::RunSettings;
using testing::Slurp;
using testing::StagedInstall;

const fs::path kCorpus = VELMORA_SOURCE_DIR "/tests/hostile/corpus";
const fs::path kBmp = VELMORA_SOURCE_DIR "/tests/formats-own/fixtures/bmp/info_24.bmp";
const fs::path kPcx = VELMORA_SOURCE_DIR "/tests/formats-own/fixtures/pcx";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A fresh folder per test, removed afterwards.
class CliHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        StagedInstall::Folder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string In(const std::string& name) const { return (folder_ / name).string(); }
  // Names of the hidden temporary files a write may have left behind.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".velmora-", 0) == 0) names.push_back(name);
    }
    return names;
  }

  fs::path folder_;
};

// Every command on every hostile file ends on its own, with a failure status unless the
// file really holds a picture, and within the memory the file's contents justify.
TEST_F(CliHostile, HostileFilesCostWhatTheyHoldNotWhatTheyClaim) {
  const struct {
    const char* file;
    int status;  // for info, convert, thumbnail and render alike; -1: see below
  } cases[] = {
      {"text_2g.png", 1},               // a text chunk claiming 2 GB
      {"ztxt_50m.png", 0},              // the text is skipped; the 4 x 4 picture reads
      {"huge_no_slices.mpg", -1},       // info reads the headers; no picture decodes
      {"huge_one_slice.mpg", -1},       // ... nor one whose slices can't fill its size
      {"rle8_16k.bmp", -1},             // 16384 x 16384 from a kilobyte of runs
      {"jpeg_frame_16k.jpg", 1},        // a 70 x 46 scan under a 16384 x 16384 frame
      {"jpeg_frame_16384x16.jpg", -1},  // the scan ends within the first row of blocks
      {"jpeg_frame_200.jpg", 0},        // ... or after some rows: a warning, the rest grey
  };
  // Sanitizers keep their own shadow memory and quarantine.
  const long limitKiB = testing::kSanitized ? 1024 * 1024 : 256 * 1024;
  for (const auto& c : cases) {
    const std::string file = (kCorpus / c.file).string();
    const std::vector<std::vector<std::string>> commands = {
        {"info", file},
        {"convert", file, In("converted.jpg")},
        {"thumbnail", "--size", "64x64", file, In("thumb.png")},
        {"render", file, "-o", In("rendered.png")},
    };
    for (const auto& command : commands) {
      SCOPED_TRACE(std::string(c.file) + " " + command.front());
      const ProgramRun run = RunProgram(command);
      EXPECT_EQ(run.signal, 0);
      // -1: only info succeeds, the headers being all there is to read.
      const int status = c.status >= 0 ? c.status : command.front() == "info" ? 0 : 1;
      EXPECT_EQ(run.status, status) << run.errors;
      EXPECT_LT(run.peakKiB, limitKiB);
      if (status != 0 || (c.status == 0 && Contains(c.file, "jpeg") && command.front() != "info")) {
        EXPECT_TRUE(Contains(run.errors, c.file)) << run.errors;
      }
    }
  }
}

// A FIFO without a writer would block a reader forever and a device never ends: both
// are refused by name (they may come through standard input), at once.
TEST_F(CliHostile, SpecialFilesAreRefusedByName) {
  ASSERT_EQ(mkfifo(In("waiting.gif").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", In("zero.gif"));
  for (const char* name : {"waiting.gif", "zero.gif"}) {
    const std::string file = In(name);
    const std::vector<std::vector<std::string>> commands = {
        {"info", file},
        {"info", "--json", file},
        {"convert", file, In("out.png")},
        {"thumbnail", "--size", "64x64", file, In("thumb.png")},
        {"render", file, "-o", In("rendered.png")},
    };
    for (const auto& command : commands) {
      SCOPED_TRACE(std::string(name) + " " + command.front());
      const ProgramRun run = RunProgram(command);
      EXPECT_EQ(run.status, 1) << run.errors;
      EXPECT_TRUE(Contains(run.errors, file + ": not a regular file")) << run.errors;
    }
  }
}

// The pixel cap may be lowered, never raised; info_24.bmp is 23 x 17 = 391 pixels.
TEST_F(CliHostile, PixelCapFollowsTheEnvironment) {
  const struct {
    const char* limit;
    int status;
  } cases[] = {
      {"390", 1}, {"391", 0}, {"1000000000000", 0}, {"0", 0}, {"-5", 0}, {"many", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    const RunSettings settings{"", {std::string("VELMORA_MAX_PIXELS=") + c.limit}};
    EXPECT_EQ(RunProgram({"convert", kBmp.string(), In("out.png")}, settings).status, c.status);
  }
}

// A result that never reached standard output is no success.
TEST_F(CliHostile, FailedWritesToStandardOutputExitOne) {
  const std::vector<std::vector<std::string>> commands = {
      {"info", kBmp.string()},
      {"info", "--json", kBmp.string()},
      {"plugins"},
      {"dates"},
      {"styles"},
      {"--help"},
      {"convert", "--format", "png", kBmp.string(), "-"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front() + (command.size() > 1 ? " " + command[1] : ""));
    const ProgramRun run = RunProgram(command, RunSettings{"/dev/full", {}});
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_TRUE(Contains(run.errors, "velmora-cli: ")) << run.errors;
    // The same command with somewhere to write succeeds.
    EXPECT_EQ(RunProgram(command, RunSettings{In("out"), {}}).status, 0);
  }
}

TEST_F(CliHostile, RenderRefusesOptionsThatSayNothingOrTooLittle) {
  const struct {
    std::vector<std::string> options;
    int status;
    const char* says;  // on standard error; empty: nothing checked
  } cases[] = {
      {{"--crop", "0.5,0.5,0.5,0.5"}, 2, "--crop needs L < R and T < B"},
      {{"--crop", "0.9,0.9,0.1,0.1"}, 2, "--crop needs L < R and T < B"},
      {{"--crop", "0.1,0.5,0.9,0.5"}, 2, "--crop needs L < R and T < B"},
      {{"--crop", "0.1,0.1,0.9,0.9"}, 0, ""},
      {{"--font", "Sans 2000"}, 2, "SIZE from 1 to 1000 points"},
      {{"--font", "Sans 1000"}, 0, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> command = {"render", kBmp.string(), "-o", In("out.png")};
    command.insert(command.end(), c.options.begin(), c.options.end());
    if (Contains(c.options.front(), "--font")) command.insert(command.end(), {"--text", "Hi"});
    SCOPED_TRACE(c.options.front() + " " + c.options.back());
    const ProgramRun run = RunProgram(command);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_TRUE(Contains(run.errors, c.says)) << run.errors;
  }
}

// Naming a mask alone asks for masks: the same picture as saying so.
TEST_F(CliHostile, MaskAloneImpliesTheMaskKind) {
  const std::string base = kBmp.string();
  ASSERT_EQ(RunProgram({"render", base, "-o", In("implied.png"), "--mask", "3"}).status, 0);
  ASSERT_EQ(
      RunProgram({"render", base, "-o", In("said.png"), "--styles-kind", "masks", "--mask", "3"})
          .status,
      0);
  ASSERT_EQ(RunProgram({"render", base, "-o", In("plain.png")}).status, 0);
  // With the styles chosen the number is only remembered, as saved jobs have it.
  ASSERT_EQ(
      RunProgram({"render", base, "-o", In("kept.png"), "--styles-kind", "styles", "--mask", "3"})
          .status,
      0);
  EXPECT_EQ(Slurp(In("implied.png")), Slurp(In("said.png")));
  EXPECT_NE(Slurp(In("implied.png")), Slurp(In("plain.png")));
  EXPECT_EQ(Slurp(In("kept.png")), Slurp(In("plain.png")));
}

// PCX files were opened but never rendered.
TEST_F(CliHostile, RenderReadsEveryPcxKindConvertReads) {
  for (const char* name : {"palette_8.pcx", "rgb_24.pcx", "packed_4.pcx", "mono_1.pcx"}) {
    SCOPED_TRACE(name);
    const std::string file = (kPcx / name).string();
    const ProgramRun run = RunProgram({"render", file, "-o", In("out.png"), "--size", "46x34"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(RunProgram({"info", In("out.png")}).status, 0);
  }
}

// "Can't generate image!" is followed by the file and the reason.
TEST_F(CliHostile, CannotGenerateNamesTheFileAndWhy) {
  std::ofstream(In("cut.bmp"), std::ios::binary) << Slurp(kBmp).substr(0, 40);
  const ProgramRun run = RunProgram({"render", In("cut.bmp"), "-o", In("out.png")});
  EXPECT_EQ(run.status, 1);
  const size_t message = run.errors.find("Can't generate image!\n");
  ASSERT_NE(message, std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find("velmora-cli: " + In("cut.bmp") + ": cannot read the file: ", message),
            message + 22)
      << run.errors;
}

// File names are bytes; the JSON stays valid UTF-8 whatever they hold.
TEST_F(CliHostile, InfoJsonEscapesNamesThatAreNotUtf8) {
  const struct {
    std::string name;
    std::string written;
  } cases[] = {
      {"caf\xe9.bmp", "caf\\u00e9.bmp"},                    // Latin-1
      {"caf\xc3\xa9.bmp", "caf\xc3\xa9.bmp"},               // UTF-8 passes as it is
      {"x\xc3.bmp", "x\\u00c3.bmp"},                        // cut sequence
      {"x\xed\xa0\x80.bmp", "x\\u00ed\\u00a0\\u0080.bmp"},  // encoded surrogate
      {"x\xc0\xaf.bmp", "x\\u00c0\\u00af.bmp"},             // overlong '/'
      {"q\"\\\x01.bmp", "q\\\"\\\\\\u0001.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    fs::copy_file(kBmp, In(c.name));
    const ProgramRun run = RunProgram({"info", "--json", In(c.name)});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(Contains(run.output, "/" + c.written + "\"")) << run.output;
    fs::remove(In(c.name));
  }
}

// Writing through a link replaces its target; a FIFO is refused and stays a FIFO; a
// private file stays private.
TEST_F(CliHostile, OutputsKeepWhatTheyAre) {
  fs::create_directories(In("real"));
  fs::create_symlink("real/target.png", In("link.png"));
  ASSERT_EQ(RunProgram({"convert", kBmp.string(), In("link.png")}).status, 0);
  EXPECT_TRUE(fs::is_symlink(In("link.png")));
  EXPECT_TRUE(fs::is_regular_file(In("real/target.png")));
  EXPECT_EQ(RunProgram({"info", In("real/target.png")}).status, 0);

  ASSERT_EQ(mkfifo(In("pipe.png").c_str(), 0600), 0);
  const ProgramRun toFifo = RunProgram({"convert", kBmp.string(), In("pipe.png")});
  EXPECT_EQ(toFifo.status, 1);
  EXPECT_TRUE(Contains(toFifo.errors, "not a regular file")) << toFifo.errors;
  EXPECT_TRUE(fs::is_fifo(In("pipe.png")));

  std::ofstream(In("private.png")) << "old";
  ASSERT_EQ(chmod(In("private.png").c_str(), 0600), 0);
  for (const char* command : {"convert", "render"}) {
    SCOPED_TRACE(command);
    const std::vector<std::string> args =
        std::string(command) == "convert"
            ? std::vector<std::string>{command, kBmp.string(), In("private.png")}
            : std::vector<std::string>{command, kBmp.string(), "-o", In("private.png")};
    ASSERT_EQ(RunProgram(args).status, 0);
    struct stat facts {};
    ASSERT_EQ(stat(In("private.png").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 07777, 0600u);
  }
  EXPECT_TRUE(Leftovers().empty());
}

// The registry is read in bounded time and size, and written like any output.
TEST_F(CliHostile, RegistryIsReadBoundedAndWrittenInPlace) {
  ASSERT_EQ(mkfifo(In("registry.fifo").c_str(), 0600), 0);
  for (const std::string& registry : {std::string("/dev/zero"), In("registry.fifo")}) {
    SCOPED_TRACE(registry);
    // No install path in either: the start-up fails, at once.
    const ProgramRun run =
        RunProgram({"plugins"}, RunSettings{"", {"VELMORA_REGISTRY=" + registry}});
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_TRUE(Contains(run.errors, "register")) << run.errors;
  }
  const ProgramRun toFifo =
      RunProgram({"register", VELMORA_STAGE_DIR},
                 RunSettings{"", {"VELMORA_REGISTRY=" + In("registry.fifo")}});
  EXPECT_EQ(toFifo.status, 1);
  EXPECT_TRUE(Contains(toFifo.errors, "not a regular file")) << toFifo.errors;
  EXPECT_TRUE(fs::is_fifo(In("registry.fifo")));

  std::ofstream(In("key.reg")) << "Other=1\n";
  ASSERT_EQ(chmod(In("key.reg").c_str(), 0600), 0);
  fs::create_symlink("key.reg", In("linked.reg"));
  const ProgramRun linked = RunProgram({"register", VELMORA_STAGE_DIR},
                                       RunSettings{"", {"VELMORA_REGISTRY=" + In("linked.reg")}});
  ASSERT_EQ(linked.status, 0) << linked.errors;
  EXPECT_TRUE(fs::is_symlink(In("linked.reg")));
  const std::string key = Slurp(In("key.reg"));
  EXPECT_TRUE(Contains(key, "Other=1\n")) << key;
  EXPECT_TRUE(Contains(key, "InstallPath=" VELMORA_STAGE_DIR "\n")) << key;
  struct stat facts {};
  ASSERT_EQ(stat(In("key.reg").c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 07777, 0600u);
  EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
