// velmora-cli's command line as Linux users expect it: --name=value, "--", -o on every
// command that writes, "-" for standard input and output, --help with the defaults,
// --plain. Runs the staged program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/pipeline/cli_run.h"
#include "tests/pipeline/staged_install.h"

namespace velmora {
namespace {

using testing::CliRun;
using testing::Picture;
using testing::Quoted;
using testing::RunCli;
using testing::StagedInstall;

// Fixture picture used as input by most cases below, which expect it to read as 240 x 180.
const std::filesystem::path kLandscape =
    VELMORA_SOURCE_DIR "/tests/pipeline/fixtures/landscape.png";

// True when part occurs anywhere in text; an empty part is found at position 0, so it always
// matches.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Decodes through the host reader into a Picture and throws the error code away, so callers learn
// of a failed read only by asserting the Picture is true before touching its pixels.
Picture Read(const std::filesystem::path& path) {
  int32_t err = 0;
  return Picture(host::ReadImage(path.string(), nullptr, &err));
}

// The return code of GetImageInfo is ignored; info starts zeroed, so an output that was never
// written is caught by the width and height checks that follow.
ImageInfo InfoOf(const std::filesystem::path& path) {
  ImageInfo info{};
  host::GetImageInfo(path.string(), &info);
  return info;
}

// Each of the nine commands, with both --help and -h, must exit 0 and print a usage line that
// names that command.
TEST(CliCommandLine, EveryCommandAnswersHelp) {
  for (const char* command : {"register", "plugins", "info", "convert", "thumbnail", "render",
                              "styles", "masks", "dates"}) {
    for (const char* help : {"--help", "-h"}) {
      const CliRun run = RunCli(std::string(command) + " " + help, true);
      EXPECT_EQ(run.status, 0) << command << " " << help << "\n" << run.errors;
      EXPECT_TRUE(Contains(run.output, std::string("Usage: velmora-cli ") + command)) << run.output;
    }
  }
  // The render defaults a user needs to know (help lines wrap, so spaces are collapsed).
  CliRun render = RunCli("render --help");
  // Collapses each run of spaces and newlines into one space, so an option and its default that
  // the help text wraps across lines still match as one phrase: "--size WxH\n      (default
  // 320x240)" becomes "--size WxH (default 320x240)".
  std::string collapsed;
  for (const char c : render.output) {
    const bool space = c == ' ' || c == '\n';
    // A space or newline is kept as a single space only when the last kept character is not
    // already a space; an empty buffer takes one leading space.
    if (!space || collapsed.empty() || collapsed.back() != ' ') collapsed += space ? ' ' : c;
  }
  render.output = collapsed;
  for (const char* shown :
       {"--size WxH", "(default 320x240)", "--bind both|width|height", "(default both)",
        "--style N", "(default 2)", "(default bevel-shadow)", "0.12 when given without", "--plain",
        "-o, --output FILE", "--logo FILE", "--text-opacity P"}) {
    EXPECT_TRUE(Contains(render.output, shown)) << shown << "\n" << render.output;
  }
  // thumbnail's help must list its own --fit choices and must not offer --logo, which render's
  // help does list.
  const CliRun thumbnail = RunCli("thumbnail --help");
  EXPECT_TRUE(Contains(thumbnail.output, "--fit 1|2|3")) << thumbnail.output;
  EXPECT_FALSE(Contains(thumbnail.output, "--logo")) << thumbnail.output;
}

TEST(CliCommandLine, ValuesAttachedOutputOptionsAndTheEndOfOptions) {
  // Each test writes under its own subfolder of the staged installation's folder;
  // create_directories also succeeds when the folder already exists.
  const std::filesystem::path folder = StagedInstall::Folder() / "line";
  std::filesystem::create_directories(folder);
  // A file whose name looks like an option, reached after "--".
  std::filesystem::copy_file(kLandscape, folder / "-odd.png",
                             std::filesystem::copy_options::overwrite_existing);
  // The copy's name begins with a dash, so the cases reach it only after "--", where it counts as
  // a file name.
  const std::string odd = Quoted(folder / "-odd.png");
  // Each case gives the argument string, the output's name inside folder, and the size the written
  // picture must have.
  const struct {
    std::string arguments;
    const char* output;
    int32_t width, height;
  } cases[] = {
      {"convert " + Quoted(kLandscape) + " -o " + Quoted(folder / "a.bmp"), "a.bmp", 240, 180},
      {"convert " + Quoted(kLandscape) + " --output=" + Quoted(folder / "b.bmp"), "b.bmp", 240,
       180},
      {"thumbnail " + Quoted(kLandscape) + " -o" + Quoted(folder / "c.png") + " --size=100x0",
       "c.png", 100, 75},
      {"render --size=120x90 --plain --output " + Quoted(folder / "d.png") + " -- " + odd, "d.png",
       120, 90},
      {"thumbnail --size 60x60 -- " + odd + " " + Quoted(folder / "e.png"), "e.png", 60, 45},
  };
  // Expected sizes follow the 240 x 180 fixture: --size=100x0 gives 100 x 75 (100 * 180 / 240),
  // and a 60 x 60 box gives 60 x 45. The forms covered are -o with a space, --output=, -o joined
  // to its value, and a positional output after "--".
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.arguments);
    // ASSERT ends the test at the first failing command, so a missing output file does not add
    // size mismatches that say nothing new.
    ASSERT_EQ(run.status, 0) << c.arguments << "\n" << run.output;
    const ImageInfo info = InfoOf(folder / c.output);
    EXPECT_EQ(info.width, c.width) << c.arguments;
    EXPECT_EQ(info.height, c.height) << c.arguments;
  }
  // info reads the dash-named copy after "--" and reports its size under its own name.
  const CliRun info = RunCli("info -- " + odd);
  EXPECT_EQ(info.status, 0) << info.output;
  EXPECT_TRUE(Contains(info.output, "-odd.png: 240 x 180")) << info.output;
}

// Every usage error must exit with status 2 and name the offending option on standard error.
TEST(CliCommandLine, UsageErrorsNameTheOption) {
  const std::string in = Quoted(kLandscape);
  const struct {
    std::string arguments;
    const char* says;
  } cases[] = {
      {"convert " + in + " x.png --frame 3", "--frame does not apply to this command"},
      {"render " + in + " -o x.png --fit 2", "--fit does not apply to this command"},
      {"render " + in + " -o x.png --frobnicate", "unknown option --frobnicate"},
      {"render " + in + " -o x.png --no-resize=1", "--no-resize takes no value"},
      {"render " + in + " -o x.png --smart-crop=1", "--smart-crop takes centre or attention"},
      {"render " + in + " -o x.png --size", "--size needs a value"},
      {"render " + in + " -o x.png --plain --style 1", "--plain excludes"},
      {"convert " + in + " -", "writing to standard output (-) needs --format"},
      {"convert " + in + " x.png --format jpg", "--format jpg disagrees with x.png"},
  };
  // The cases cover an option foreign to the command, an unknown option, a value given to a flag,
  // a bad or missing value, --plain with --style, and output format conflicts.
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.arguments, true);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_TRUE(Contains(run.errors, c.says)) << c.arguments << "\n" << run.errors;
  }
}

// "-" reads standard input (its kind told by its content) and writes standard output in
// --format's format; nothing else reaches standard output.
TEST(CliCommandLine, StandardInputAndOutput) {
  const std::filesystem::path folder = StagedInstall::Folder() / "streams";
  std::filesystem::create_directories(folder);
  // output is the file name in folder that standard output is redirected to; it is empty when the
  // command writes its own file. starts holds the bytes that file must begin with.
  const struct {
    std::string arguments;
    const char* output;
    const char* starts;
    int32_t width, height;
  } cases[] = {
      {"convert - - --format jpg", "a.jpg", "\xFF\xD8\xFF", 240, 180},
      {"thumbnail - - --size 60x60 --format=png", "b.png", "\x89PNG", 60, 45},
      {"render - -o - --format bmp --plain --size 100x100", "c.bmp", "BM", 100, 75},
      {"convert - " + Quoted(folder / "d.gif"), "", "", 240, 180},
  };
  for (const auto& c : cases) {
    // The case with an empty output name writes d.gif itself, so written falls back to that path.
    const std::filesystem::path written = folder / (*c.output ? c.output : "d.gif");
    // Every case reads the fixture from standard input, so the program has to tell the format from
    // the bytes alone.
    const CliRun run = RunCli(c.arguments + " < " + Quoted(kLandscape) +
                                  (*c.output ? " > " + Quoted(written) : std::string()),
                              true);
    ASSERT_EQ(run.status, 0) << c.arguments << "\n" << run.errors;
    std::ostringstream bytes;
    bytes << std::ifstream(written, std::ios::binary).rdbuf();
    // rfind(starts, 0) is 0 only when the file begins with the case's bytes, which shows that the
    // --format choice reached the output. The empty prefix of the last case always matches.
    EXPECT_EQ(bytes.str().rfind(c.starts, 0), 0u) << c.arguments;
    const ImageInfo info = InfoOf(written);
    // In the render case, a 100 x 100 size with --plain comes out as 100 x 75, which keeps the
    // fixture's 4:3 shape.
    EXPECT_EQ(info.width, c.width) << c.arguments;
    EXPECT_EQ(info.height, c.height) << c.arguments;
  }
  // When the input is "-", the JSON report gives the path as "-".
  const CliRun info = RunCli("info --json - < " + Quoted(kLandscape));
  EXPECT_EQ(info.status, 0) << info.output;
  EXPECT_TRUE(Contains(info.output, "{\"path\": \"-\", \"width\": 240")) << info.output;

  // An empty standard input has no format that can be recognised. That is a runtime failure with
  // status 1, apart from the usage status 2 tested above.
  const CliRun unknown = RunCli("convert - x.png < /dev/null", true);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(Contains(unknown.errors, "cannot tell what kind of picture standard input holds"))
      << unknown.errors;
}

// --plain is the picture without style or mask, whatever the defaults frame it with.
TEST(CliCommandLine, PlainIsTheUnframedPicture) {
  const std::filesystem::path folder = StagedInstall::Folder();
  const std::string in = Quoted(kLandscape);
  // The same fixture is rendered three ways: with --plain, with style 0 and effect original given
  // explicitly, and with the defaults.
  ASSERT_EQ(RunCli("render " + in + " -o " + Quoted(folder / "plain.png") + " --plain").status, 0);
  ASSERT_EQ(
      RunCli("render " + in + " -o " + Quoted(folder / "rect.png") + " --style 0 --effect original")
          .status,
      0);
  ASSERT_EQ(RunCli("render " + in + " -o " + Quoted(folder / "framed.png")).status, 0);
  const Picture plain = Read(folder / "plain.png"), rect = Read(folder / "rect.png"),
                framed = Read(folder / "framed.png");
  ASSERT_TRUE(plain && rect && framed);
  // Both the plain render and the explicit render must fill the default 320 x 240 size.
  ASSERT_EQ(Width(plain.get()), 320);
  ASSERT_EQ(Height(plain.get()), 240);
  ASSERT_EQ(Width(rect.get()), 320);
  ASSERT_EQ(Height(rect.get()), 240);
  // 320 * 240 = 76800 pixels, counted in 64 bits to match the loop index.
  const int64_t count = int64_t{320} * 240;
  int64_t differing = 0;
  // Each mismatch adds 1 through the bool-to-integer conversion; a count of 0 means plain and rect
  // agree on every pixel.
  for (int64_t i = 0; i < count; ++i) differing += Pixels(plain.get())[i] != Pixels(rect.get())[i];
  EXPECT_EQ(differing, 0);
  // The default frame fits the picture inside its margins, so it may not even have
  // the plain picture's size; where it has, its pixels differ.
  bool framedDiffers = Width(framed.get()) != 320 || Height(framed.get()) != 240;
  // Skipped when the sizes already differ. Otherwise it stops at the first differing pixel.
  for (int64_t i = 0; i < count && !framedDiffers; ++i) {
    framedDiffers = Pixels(plain.get())[i] != Pixels(framed.get())[i];
  }
  EXPECT_TRUE(framedDiffers);
}

// Sources the completion script in a bash child with COMP_WORDS set to the staged program's path
// followed by words, and COMP_CWORD set to current (the program is word 0). It calls _velmora_cli
// and returns COMPREPLY joined by spaces, plus echo's newline. words is pasted inside the
// single-quoted command as it is, so it must hold no single quote.
std::string Completions(const std::string& words, int current) {
  const std::string script = VELMORA_SOURCE_DIR "/app/cli/manual/velmora-cli.bash";
  const std::string command = "bash -c 'source \"" + script +
                              "\"; COMP_WORDS=(\"" VELMORA_STAGE_DIR "/velmora-cli\" " + words +
                              "); COMP_CWORD=" + std::to_string(current) +
                              "; _velmora_cli; echo \"${COMPREPLY[*]}\"'";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// The manual page and the completion are made from the program's own help, so they
// name what it takes.
TEST(CliCommandLine, ManualAndCompletionFollowTheProgram) {
  std::ostringstream manual;
  // The manual page is read from the build folder and must begin with its .TH header line.
  manual << std::ifstream(VELMORA_BINARY_DIR "/app/cli/velmora-cli.1").rdbuf();
  EXPECT_EQ(manual.str().rfind(".TH VELMORA-CLI 1", 0), 0u);
  for (const char* part : {".SS render", ".SS thumbnail", ".SS convert", ".SS info", ".SS register",
                           ".SS sheet", "--overwrite-input", "--plain", "(default 320x240)",
                           "--grid CxR"}) {
    EXPECT_TRUE(Contains(manual.str(), part)) << part;
  }
  // An exact match means there is only one candidate: "ren" completes to render alone.
  EXPECT_EQ(Completions("ren", 1), "render\n");
  EXPECT_EQ(Completions("she", 1), "sheet\n");
  EXPECT_TRUE(Contains(Completions("sheet --t", 2), "--timestamps"));
  EXPECT_TRUE(Contains(Completions("render --pl", 2), "--plain"));
  EXPECT_TRUE(Contains(Completions("render --o", 2), "--output --overwrite-input"));
  EXPECT_FALSE(Contains(Completions("convert --", 2), "--logo"));
  // The empty word after --bind, passed as "" in the array, must offer exactly the three bind
  // values in this order.
  EXPECT_EQ(Completions("render --bind \"\"", 3), "both width height\n");
}

}  // namespace
}  // namespace velmora

// The StagedInstall environment is registered before RUN_ALL_TESTS, so its set-up runs before any
// test. Google Test takes ownership of the pointer.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
