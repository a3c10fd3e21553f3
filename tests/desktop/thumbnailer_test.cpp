// The thumbnailer entry of the staged installation, read and run the way a file manager
// does: its Exec line split by the desktop entry rules, its field codes replaced, the
// program started without a shell.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/formats-lib/heif_fixture.h"

extern char** environ;

namespace velmora {
namespace {

namespace fs = std::filesystem;

const fs::path kEntry = VELMORA_BINARY_DIR "/stage-data/thumbnailers/velmora.thumbnailer";

// The keys of the entry's [Thumbnailer Entry] group.
std::map<std::string, std::string> ReadEntry(const fs::path& path) {
  std::ifstream in(path);
  std::map<std::string, std::string> keys;
  std::string line;
  bool inGroup = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[Thumbnailer Entry]";
      continue;
    }
    const size_t equals = line.find('=');
    if (inGroup && equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

// Exec split into arguments: spaces separate them, double quotes group, and a backslash
// inside quotes escapes the next character; each field code becomes its value whole.
std::vector<std::string> ExpandExec(const std::string& exec,
                                    const std::map<char, std::string>& codes) {
  std::vector<std::string> arguments;
  std::string current;
  bool any = false;
  bool quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size()) {
        current += exec[++i];
      } else {
        current += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ' ') {
      if (any) arguments.push_back(current);
      current.clear();
      any = false;
    } else if (c == '%' && i + 1 < exec.size()) {
      const char code = exec[++i];
      if (code == '%') {
        current += '%';
      } else if (const auto found = codes.find(code); found != codes.end()) {
        current += found->second;
      }
      any = true;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) arguments.push_back(current);
  return arguments;
}

int Spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG's width and height from its header; 0 x 0 when the file is not a PNG.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin()) ||
      std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") {
    return {0, 0};
  }
  auto big = [&](size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
           uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
  };
  return {big(16), big(20)};
}

std::string FileUri(const fs::path& path) {
  std::ostringstream uri;
  uri << "file://";
  for (const unsigned char c : path.string()) {
    if (std::isalnum(c) || std::string("/-_.~").find(char(c)) != std::string::npos) {
      uri << c;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      uri << '%' << kHex[c >> 4] << kHex[c & 15];
    }
  }
  return uri.str();
}

class ThumbnailerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("velmora-thumbnailer-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    const fs::path registry = folder_ / "key.reg";
    std::ofstream(registry) << "InstallPath=" VELMORA_STAGE_DIR "\n";
    setenv("VELMORA_REGISTRY", registry.c_str(), 1);
    entry_ = ReadEntry(kEntry);

    // A HEIC photo, 96 x 64, the way a phone stores one.
    formats::fixtures::HeifRecipe recipe;
    recipe.picture = formats::fixtures::Ramps(96, 64);
    const std::vector<uint8_t> heic = formats::fixtures::EncodeHeif(recipe);
    std::ofstream(folder_ / "photo 1.heic", std::ios::binary)
        .write(reinterpret_cast<const char*>(heic.data()), std::streamsize(heic.size()));
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  // Runs the entry's Exec for `input` at `size`, as a file manager does; the exit status.
  static int RunEntry(const fs::path& input, const fs::path& output, int size) {
    const std::vector<std::string> arguments = ExpandExec(
        entry_.at("Exec"), {{'i', input.string()},
                            {'u', FileUri(input)},
                            {'o', output.string()},
                            {'s', std::to_string(size)}});
    return arguments.empty() ? -1 : Spawn(arguments);
  }

  static inline fs::path folder_;
  static inline std::map<std::string, std::string> entry_;
};

TEST_F(ThumbnailerTest, EntryNamesTheStagedProgramAndTheTypesItReads) {
  ASSERT_TRUE(fs::exists(kEntry)) << kEntry;
  ASSERT_EQ(entry_.count("Exec"), 1u);
  EXPECT_EQ(access(entry_["TryExec"].c_str(), X_OK), 0) << entry_["TryExec"];
  const std::string& exec = entry_["Exec"];
  EXPECT_TRUE(exec.find("%i") != std::string::npos || exec.find("%u") != std::string::npos);
  EXPECT_NE(exec.find("%o"), std::string::npos);
  EXPECT_NE(exec.find("%s"), std::string::npos);
  const std::string types = ";" + entry_["MimeType"];
  for (const char* type :
       {"image/vnd.adobe.photoshop", "image/x-pcx", "image/x-tga", "image/vnd.microsoft.icon",
        "image/heic", "image/avif", "video/mpeg", "video/x-vcd", "video/mp4", "image/jpeg"}) {
    EXPECT_NE(types.find(std::string(";") + type + ";"), std::string::npos) << type;
  }
}

// The formats a desktop rarely has thumbnails for; the output is named without an
// extension, as some file managers name it.
TEST_F(ThumbnailerTest, MakesAPngOfTheAskedSizeForEachType) {
  const fs::path formats = VELMORA_SOURCE_DIR "/tests/formats-own/fixtures";
  const fs::path mpeg = VELMORA_SOURCE_DIR "/tests/mpeg/fixtures";
  const struct {
    fs::path input;
    int size;
  } cases[] = {
      {formats / "psd/rgb_8_rle.psd", 128},   {formats / "pcx/rgb_24.pcx", 256},
      {formats / "tga/type10_24_top.tga", 64}, {mpeg / "mpeg1_system.mpg", 128},
      {mpeg / "videocd.dat", 100},             {mpeg / "mpeg2_program.mpg", 128},
      {folder_ / "photo 1.heic", 128},
  };
  for (const auto& c : cases) {
    const fs::path output = folder_ / "thumbnail";
    fs::remove(output);
    EXPECT_EQ(RunEntry(c.input, output, c.size), 0) << c.input;
    const auto [width, height] = PngSize(output);
    EXPECT_EQ(std::max(width, height), uint32_t(c.size)) << c.input;
    EXPECT_GT(std::min(width, height), 0u) << c.input;
  }
}

// Entries that pass %u give a file:// address; other schemes are refused.
TEST_F(ThumbnailerTest, ReadsAFileAddressAndRefusesOthers) {
  const fs::path output = folder_ / "from-address.png";
  const std::string program = VELMORA_STAGE_DIR "/velmora-cli";
  EXPECT_EQ(Spawn({program, "thumbnail", "--size", "80", FileUri(folder_ / "photo 1.heic"),
                   output.string()}),
            0);
  EXPECT_EQ(PngSize(output), std::make_pair(80u, 53u));
  fs::remove(output);
  EXPECT_NE(Spawn({program, "thumbnail", "--size", "80", "sftp://host/photo.heic",
                   output.string()}),
            0);
  EXPECT_FALSE(fs::exists(output));
}

// Damaged files: a non-zero exit and no output file, so the file manager records the
// failure instead of showing a broken picture.
TEST_F(ThumbnailerTest, BrokenFilesFailWithoutOutput) {
  const std::vector<uint8_t> psd =
      ReadBytes(VELMORA_SOURCE_DIR "/tests/formats-own/fixtures/psd/rgb_8_rle.psd");
  const std::vector<uint8_t> heic = ReadBytes(folder_ / "photo 1.heic");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut.psd", std::string(psd.begin(), psd.begin() + 40)},
      {"cut.heic", std::string(heic.begin(), heic.begin() + long(heic.size() / 3))},
      {"noise.mpg", std::string(4000, '\x5a')},
      {"empty.tga", ""},
  };
  for (const auto& c : cases) {
    const fs::path input = folder_ / c.name;
    std::ofstream(input, std::ios::binary) << c.bytes;
    const fs::path output = folder_ / "broken-thumbnail.png";
    fs::remove(output);
    EXPECT_EQ(RunEntry(input, output, 128), 1) << c.name;  // refused, not crashed
    EXPECT_FALSE(fs::exists(output)) << c.name;
  }
}

}  // namespace
}  // namespace velmora
