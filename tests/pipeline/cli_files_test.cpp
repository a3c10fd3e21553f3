// velmora-cli on the files users bring: icon files, pictures that fail to read, their
// own originals as outputs. Runs the staged program and looks at what it prints and
// writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/watermark/icon_file.h"
#include "tests/pipeline/cli_run.h"
#include "tests/pipeline/staged_install.h"

namespace velmora {
namespace {

using testing::CliRun;
using testing::Picture;
using testing::Quoted;
using testing::RunCli;
using testing::StagedInstall;

// The icon fixtures come from the watermark tests' fixture folder.
const std::filesystem::path kIcons = VELMORA_SOURCE_DIR "/tests/watermark/fixtures";
const std::filesystem::path kLandscape =
    VELMORA_SOURCE_DIR "/tests/pipeline/fixtures/landscape.png";

// Same reader as the other file: the error code is discarded, and callers assert that the Picture
// is true.
Picture Read(const std::filesystem::path& path) {
  int32_t err = 0;
  return Picture(host::ReadImage(path.string(), nullptr, &err));
}

// True when part occurs in text; an empty part always matches.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// several.ico holds 16 x 16 at 8 bits, 32 x 32 at 1 and twice at 32 bits, and one 256 x
// 256 entry holding an 8-bit PNG picture; the largest, deepest entry by the directory's
// size bytes (2) is preferred.
TEST(CliIconFiles, InfoReportsThePreferredOrTheChosenEntry) {
  // An --icon-entry index past the entry count falls back to entry 0 instead of failing, so each
  // case expects status 0. Both the spaced form and the = form are accepted.
  const std::string icon = Quoted(kIcons / "several.ico");
  const struct {
    std::string options;
    int status;
    const char* says;
  } cases[] = {
      {"", 0, "32 x 32, 32 bits per pixel"},
      {"--icon-entry 0 ", 0, "16 x 16, 8 bits per pixel"},
      {"--icon-entry=1 ", 0, "32 x 32, 1 bits per pixel"},
      {"--icon-entry 4 ", 0, "256 x 256, 8 bits per pixel"},
      {"--icon-entry 99 ", 0, "16 x 16, 8 bits per pixel"},  // beyond the count: entry 0
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli("info " + c.options + icon);
    EXPECT_EQ(run.status, c.status) << c.options << run.output;
    EXPECT_TRUE(Contains(run.output, c.says)) << c.options << run.output;
  }
}

TEST(CliIconFiles, ConvertThumbnailAndRenderReadIcons) {
  const std::filesystem::path folder = StagedInstall::Folder();
  const std::string icon = Quoted(kIcons / "icon32.ico");

  // convert writes the icon's default entry as TGA. The test then compares it with a direct decode
  // of the same entry.
  const CliRun converted = RunCli("convert " + icon + " " + Quoted(folder / "icon.tga"));
  ASSERT_EQ(converted.status, 0) << converted.output;
  // The converted picture holds the entry's colours as the icon reader decodes them.
  const Picture written = Read(folder / "icon.tga");
  // Decodes the entry that PickIconEntry chooses for the file, which is the reference the written
  // TGA must match.
  const Picture decoded(
      imaging::watermark::ReadIconImage(host::Raster(), (kIcons / "icon32.ico").string(),
                               imaging::watermark::PickIconEntry((kIcons / "icon32.ico").string())));
  ASSERT_TRUE(written && decoded);
  ASSERT_EQ(Width(written.get()), Width(decoded.get()));
  ASSERT_EQ(Height(written.get()), Height(decoded.get()));
  // Only pixels with alpha 255 are compared, and only their low 24 bits, so the check ignores how
  // transparent or partly transparent pixels come out.
  for (int64_t i = 0; i < int64_t{Width(decoded.get())} * Height(decoded.get()); ++i) {
    const uint32_t alpha = Pixels(decoded.get())[i] >> 24;
    if (alpha == 255) {
      EXPECT_EQ(Pixels(written.get())[i] & 0xFFFFFF, Pixels(decoded.get())[i] & 0xFFFFFF) << i;
    }
  }

  // The thumbnail of several.ico in a 64 x 64 box must come out at exactly 64 x 64.
  const CliRun thumbnail = RunCli("thumbnail " + Quoted(kIcons / "several.ico") + " " +
                                  Quoted(folder / "icon-thumb.png") + " --size 64x64");
  ASSERT_EQ(thumbnail.status, 0) << thumbnail.output;
  ImageInfo info{};
  ASSERT_EQ(host::GetImageInfo((folder / "icon-thumb.png").string(), &info), 0);
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 64);

  // render with style 0, effect original and the 16 x 16 entry must fill the whole 100 x 100 size.
  const CliRun rendered =
      RunCli("render " + Quoted(kIcons / "several.ico") + " -o " + Quoted(folder / "icon-r.png") +
             " --size 100x100 --style 0 --effect original --icon-entry 0");
  ASSERT_EQ(rendered.status, 0) << rendered.output;
  ASSERT_EQ(host::GetImageInfo((folder / "icon-r.png").string(), &info), 0);
  EXPECT_EQ(info.width, 100);
  EXPECT_EQ(info.height, 100);
}

// The GIF library prints its reasons on standard output; velmora-cli must keep that
// for its results and put each reason on standard error, on its own line, with the name.
TEST(CliLibraryReasons, GoToStandardErrorWithTheFileName) {
  // The file has a .gif name but holds plain text, so the GIF library rejects it with its own
  // reason.
  const std::filesystem::path broken = StagedInstall::Folder() / "broken.gif";
  std::ofstream(broken) << "not a GIF at all";
  // The exact line expected on standard error: the program's prefix, the path, the library's
  // reason, then a newline.
  const std::string reason = "velmora-cli: " + broken.string() + ": Invalid header.\n";

  // The broken file comes first and the good one second. The status is 1 for the failure, but the
  // good file is still reported, and standard output holds only the JSON array with that one
  // entry.
  const CliRun info = RunCli("info --json " + Quoted(broken) + " " + Quoted(kLandscape), true);
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(info.output, "[\n  {\"path\": \"" + kLandscape.string() +
                             "\", \"width\": 240, \"height\": 180, \"bitsPerPixel\": 24, "
                             "\"isVideo\": false, \"frameCount\": 1, \"framesPerSecond\": 25, "
                             "\"format\": \"PNG (Portable Network Graphics)\", \"fileSize\": " +
                             std::to_string(std::filesystem::file_size(kLandscape)) +
                             ", \"orientation\": 1, \"profile\": null, \"dateTaken\": null}\n]\n");
  EXPECT_TRUE(Contains(info.errors, reason)) << info.errors;

  // Each command that writes must fail with status 1 and leave standard output empty.
  for (const std::string& command :
       {"convert " + Quoted(broken) + " " + Quoted(StagedInstall::Folder() / "x.png"),
        "thumbnail " + Quoted(broken) + " " + Quoted(StagedInstall::Folder() / "x.png") +
            " --size 10x10",
        "render " + Quoted(broken) + " -o " + Quoted(StagedInstall::Folder() / "x.png")}) {
    const CliRun run = RunCli(command, true);
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.output, "") << command;
    EXPECT_TRUE(Contains(run.errors, reason)) << command << "\n" << run.errors;
  }
}

// An animated GIF's frames are counted; the GIF library itself answers for the first
// image only.
TEST(CliAnimations, InfoCountsTheFramesOfAGif) {
  // The space in the file name tests that the quoted path reaches the program as a single
  // argument.
  const std::filesystem::path animation = StagedInstall::Folder() / "three frames.gif";
  // Header, screen with a two-colour table, then three 1 x 1 images and the trailer.
  std::string bytes = std::string("GIF89a") + std::string("\x01\x00\x01\x00\x80\x00\x00", 7) +
                      std::string("\x00\x00\x00\xff\xff\xff", 6);
  // The same image bytes are appended three times, so the file holds three frames.
  for (int i = 0; i < 3; ++i) {
    bytes += std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    bytes += std::string("\x02\x02\x4c\x01\x00", 5);  // clear, index 1, end; terminator
  }
  bytes += ';';
  std::ofstream(animation, std::ios::binary) << bytes;
  const CliRun info = RunCli("info " + Quoted(animation), true);
  EXPECT_EQ(info.status, 0) << info.errors;
  // Both the plain report and the JSON report must show three frames, counted past the first
  // image.
  EXPECT_TRUE(Contains(info.output, "1 x 1, 8 bits per pixel, 3 frames, GIF")) << info.output;
  const CliRun json = RunCli("info --json " + Quoted(animation), true);
  EXPECT_TRUE(Contains(json.output, "\"frameCount\": 3")) << json.output;
}

// Returns the file's bytes, used to check that refused commands leave the original unchanged.
std::string Contents(const std::filesystem::path& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

// Writing over the picture being read replaces the user's original: refused unless
// asked for, whatever name the output gives the same file.
TEST(CliOverwritingTheInput, IsRefusedUnlessAllowed) {
  const std::filesystem::path folder = StagedInstall::Folder() / "originals";
  std::filesystem::create_directories(folder);
  const std::filesystem::path original = folder / "a.png";
  std::filesystem::copy_file(kLandscape, original,
                             std::filesystem::copy_options::overwrite_existing);
  // The old link is removed first, because create_symlink throws when the link name already exists
  // from an earlier run.
  std::filesystem::remove(folder / "link.png");
  std::filesystem::create_symlink(original, folder / "link.png");
  const std::string kept = Contents(original);
  const std::string in = Quoted(original);
  // The output names the input file by the same path, through a "." component, and through a
  // symbolic link. The refusal has to recognise the file itself, however its name is spelled.
  const std::string commands[] = {
      "convert " + in + " " + in,
      "convert " + in + " " + Quoted(folder / "." / "a.png"),
      "convert " + in + " " + Quoted(folder / "link.png"),
      "thumbnail " + in + " " + in + " --size 50x50",
      "render " + in + " -o " + in,
  };
  for (const std::string& command : commands) {
    const CliRun run = RunCli(command);
    // Each refusal exits 1, and the message is looked for on standard output.
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_TRUE(Contains(run.output, "is the input file; give --overwrite-input to replace it"))
        << command << "\n"
        << run.output;
    // The original must stay byte for byte as it was before the command.
    EXPECT_EQ(Contents(original), kept) << command;
  }
  // With --overwrite-input the thumbnail replaces the original. A width of 50 shows it was
  // written, since a 50 x 50 box on 240 x 180 gives 50 x 38 or so, and only the width is checked.
  const CliRun allowed = RunCli("thumbnail " + in + " " + in + " --size 50x50 --overwrite-input");
  ASSERT_EQ(allowed.status, 0) << allowed.output;
  ImageInfo info{};
  ASSERT_EQ(host::GetImageInfo(original.string(), &info), 0);
  EXPECT_EQ(info.width, 50);
}

// The user named the logo and the font: a logo that gives no picture and a family that
// nothing stands in for are refused; a stand-in is used with a note.
TEST(CliNamedFiles, UnusableLogoOrFontIsRefused) {
  const std::filesystem::path folder = StagedInstall::Folder();
  const std::filesystem::path notPicture = folder / "notes.png";
  std::ofstream(notPicture) << "shopping list";
  const std::string render = "render " + Quoted(kLandscape) + " -o " + Quoted(folder / "n.png");
  // An empty says means standard error must be empty. Otherwise it must contain the text.
  const struct {
    std::string options;
    int status;
    std::string says;
  } cases[] = {
      {"--logo " + Quoted(folder / "gone.png"), 1, "gone.png: no such file"},
      {"--logo " + Quoted(notPicture), 1, "notes.png: "},
      {"--logo " + Quoted(folder), 1, "a folder"},
      {"--logo " + Quoted(kIcons / "several.ico") + " --logo-icon 4", 1, "several.ico: "},
      {"--logo " + Quoted(kIcons / "icon8.ico"), 0, ""},
      {"--text Hi --font 'Zzqxv Grotesk 12'", 1, "--font Zzqxv Grotesk: no such font family"},
      {"--text Hi --font 'DejaVu Sans 12'", 0, ""},
      {"--font 'Zzqxv Grotesk 12'", 0, ""},  // no text is drawn, so no font is needed
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(render + " " + c.options, true);
    EXPECT_EQ(run.status, c.status) << c.options << "\n" << run.errors;
    if (c.says.empty()) {
      EXPECT_EQ(run.errors, "") << c.options;
    } else {
      EXPECT_TRUE(Contains(run.errors, c.says)) << c.options << "\n" << run.errors;
    }
  }
  // A family the configuration substitutes is used, and the note names the stand-in.
  const CliRun substituted = RunCli(render + " --text Hi --font 'MS Sans Serif 8'", true);
  EXPECT_EQ(substituted.status, 0) << substituted.errors;
  EXPECT_TRUE(Contains(substituted.errors, "--font MS Sans Serif is not installed; using "))
      << substituted.errors;
}

// Failures say why, in words a user can act on.
TEST(CliErrors, SayWhyAFileCannotBeReadOrWritten) {
  const std::filesystem::path folder = StagedInstall::Folder() / "why";
  // A folder with a picture's name, used both as an unreadable input and as an output blocked by a
  // folder.
  std::filesystem::create_directories(folder / "a folder.png");
  // JPEG data saved under a .png name.
  std::filesystem::copy_file(VELMORA_SOURCE_DIR "/tests/formats-lib/fixtures/jpeg/baseline.jpg",
                             folder / "photo.png",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string png = Contents(kLandscape);
  // The first half of the PNG fixture, so its header is intact but its data stops early.
  std::ofstream(folder / "cut.png", std::ios::binary) << png.substr(0, png.size() / 2);
  std::ofstream(folder / "empty.gif").close();
  std::ofstream(folder / "text.bmp") << "hello, this is text";
  std::ofstream(folder / "locked.png", std::ios::binary) << png;
  // With no permission bits the read should be denied; rootReads checks whether this process can
  // still read the file, for example as root.
  std::filesystem::permissions(folder / "locked.png", std::filesystem::perms::none);
  const bool rootReads = access((folder / "locked.png").c_str(), R_OK) == 0;

  const struct {
    const char* file;
    const char* why;
  } cases[] = {
      {"gone.png", "no such file"},
      {"a folder.png", "a folder, not a picture"},
      {"photo.png", "JPEG data in a .png file"},
      {"cut.png", "truncated: the PNG data ends early"},
      {"empty.gif", "an empty file"},
      {"text.bmp", "text, not a picture"},
      {"locked.png", "permission denied"},
  };
  for (const auto& c : cases) {
    // When access to the locked file cannot be denied, its case is skipped rather than failed.
    if (rootReads && std::string(c.file) == "locked.png") continue;
    const std::string file = Quoted(folder / c.file);
    std::vector<std::string> commands = {
        "convert " + file + " " + Quoted(folder / "out.tga"),
        "thumbnail " + file + " " + Quoted(folder / "out.tga") + " --size 9x9",
        "render " + file + " -o " + Quoted(folder / "out.tga")};
    // A file cut short still shows its size; only reading its pixels finds the cut.
    if (std::string(c.file) != "cut.png") commands.push_back("info " + file);
    for (const std::string& command : commands) {
      const CliRun run = RunCli(command, true);
      EXPECT_EQ(run.status, 1) << command;
      // The failure may be found while reading the file or while decoding the picture, so either
      // prefix is accepted before the reason.
      EXPECT_TRUE(Contains(run.errors, std::string(c.file) + ": cannot read the file: " + c.why) ||
                  Contains(run.errors, std::string(c.file) + ": cannot read the picture: " + c.why))
          << command << "\n"
          << run.errors;
    }
  }
  // Permissions are restored so that a later run's ofstream can rewrite locked.png.
  std::filesystem::permissions(folder / "locked.png", std::filesystem::perms::owner_all);

  // The write failures are a missing parent folder, an existing folder at the output path, and an
  // extension that no module writes.
  const struct {
    std::filesystem::path output;
    const char* why;
  } writes[] = {
      {folder / "no such folder" / "out.png", "no such folder"},
      {folder / "a folder.png", "a folder is in the way"},
      {folder / "out.nowriter", "no module writes files of this type"},
  };
  for (const auto& w : writes) {
    for (const std::string& command :
         {"convert " + Quoted(kLandscape) + " " + Quoted(w.output),
          "render " + Quoted(kLandscape) + " -o " + Quoted(w.output)}) {
      const CliRun run = RunCli(command, true);
      EXPECT_EQ(run.status, 1) << command;
      EXPECT_TRUE(Contains(run.errors, w.why)) << command << "\n" << run.errors;
    }
  }
}

TEST(CliErrors, FatalStartUpTellsHowToRegister) {
  // A registry without an installation folder is fatal; the program says what to do.
  const std::string command = "VELMORA_REGISTRY=" + Quoted(StagedInstall::Folder() / "none.reg") +
                              " '" VELMORA_STAGE_DIR "/velmora-cli' info " + Quoted(kLandscape) +
                              " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[1024];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose returns the child's wait status, which must be non-zero.
  EXPECT_NE(pclose(pipe), 0);
  EXPECT_TRUE(Contains(output,
                       "Error: Can't find installation path!\n"
                       "velmora-cli: register the installation folder"))
      << output;
  EXPECT_TRUE(Contains(output, "velmora-cli register DIR")) << output;
}

// A 4 x 2 picture: the top row opaque red, transparent and half-transparent blue,
// opaque green; the bottom row opaque white. Written as TGA, which keeps alpha.
std::filesystem::path WriteTranslucent(const std::string& name) {
  // The 4 x 2 picture is written as TGA and returned. A failed write is reported through EXPECT,
  // but the path is still returned.
  const std::filesystem::path path = StagedInstall::Folder() / name;
  Picture picture(host::Raster()->CreateImage32(4, 2, nullptr));
  uint32_t* pixels = Pixels(picture.get());  // bottom row first
  // Indices 0 to 3 are the bottom row, and indices 4 to 7 are the top row that the cases check.
  for (int x = 0; x < 4; ++x) pixels[x] = MakePixel(255, 255, 255);
  pixels[4] = MakePixel(255, 0, 0);
  pixels[5] = MakePixel(0, 0, 0, 0);
  pixels[6] = MakePixel(0, 0, 255, 128);
  pixels[7] = MakePixel(0, 255, 0);
  EXPECT_EQ(host::WriteImage(path.string(), picture.get()), 0);
  return path;
}

TEST(CliTransparency, KeptWhereTheFormatHoldsItElseOverABackground) {
  const std::filesystem::path source = WriteTranslucent("translucent.tga");
  const std::filesystem::path folder = StagedInstall::Folder();
  // Half-transparent blue laid over a colour by the system's alpha-over rule.
  const auto over = [](uint32_t background) {
    Picture one(host::Raster()->CreateImage32(1, 1, nullptr));
    Pixels(one.get())[0] = MakePixel(0, 0, 255, 128);
    host::Raster()->FlattenOnColour(one.get(), background);
    return Pixels(one.get())[0];
  };
  const uint32_t half = over(MakePixel(255, 255, 255));
  // Over white, alpha 128 gives 255 * 127 / 255 = 127 for red and green, while blue stays 255.
  ASSERT_EQ(half, MakePixel(127, 127, 255));
  const struct {
    const char* output;
    const char* options;
    uint32_t transparent, halfBlue;  // the two top-row middle pixels as written
  } cases[] = {
      {"kept.png", "", MakePixel(0, 0, 0, 0), MakePixel(0, 0, 255, 128)},
      {"kept.tga", "", MakePixel(0, 0, 0, 0), MakePixel(0, 0, 255, 128)},
      {"kept.bmp", "--bmp-bits 32", MakePixel(0, 0, 0, 0), MakePixel(0, 0, 255, 128)},
      {"white.png", "--png-colors 24", MakePixel(255, 255, 255), half},
      {"white.bmp", "", MakePixel(255, 255, 255), half},
      {"coloured.bmp", "--background 102030", MakePixel(0x10, 0x20, 0x30),
       over(MakePixel(0x10, 0x20, 0x30))},
  };
  for (const auto& c : cases) {
    // Each case runs through both convert and thumbnail. thumbnail gets --size 4x2, so no scaling
    // changes the pixels.
    for (const std::string& command : std::vector<std::string>{"convert", "thumbnail"}) {
      const std::filesystem::path output = folder / (command + "-" + c.output);
      const CliRun run = RunCli(command + " " + Quoted(source) + " " + Quoted(output) + " " +
                                c.options + (command == "thumbnail" ? " --size 4x2" : ""));
      ASSERT_EQ(run.status, 0) << command << " " << c.output << "\n" << run.output;
      const Picture written = Read(output);
      ASSERT_TRUE(written) << output;
      const uint32_t* pixels = Pixels(written.get());
      // The opaque red pixel must come through unchanged in every format.
      EXPECT_EQ(pixels[4], MakePixel(255, 0, 0)) << output;
      EXPECT_EQ(pixels[5], c.transparent) << output << std::hex << " " << pixels[5];
      EXPECT_EQ(pixels[6], c.halfBlue) << output << std::hex << " " << pixels[6];
    }
  }
  // JPEG holds no alpha: transparent parts come out white, not black.
  const std::filesystem::path jpeg = folder / "translucent.jpg";
  ASSERT_EQ(RunCli("convert " + Quoted(source) + " " + Quoted(jpeg)).status, 0);
  const Picture written = Read(jpeg);
  ASSERT_TRUE(written);
  // Only the low byte of the formerly transparent pixel is checked, against 200 instead of 255,
  // which leaves room for JPEG's lossy coding.
  EXPECT_GT(Pixels(written.get())[5] & 0xFF, 200u);
}

// --background none: the outside of a mask or a shadow frame stays transparent in PNG.
TEST(CliTransparency, RenderWithoutBackgroundKeepsTheOutsideTransparent) {
  const std::filesystem::path folder = StagedInstall::Folder();
  for (const std::string& options :
       std::vector<std::string>{"--styles-kind masks --mask 3 --size 200x150",
                                "--style 2 --effect shadow --size 200x150"}) {
    const std::filesystem::path output = folder / "outside.png";
    const CliRun run = RunCli("render " + Quoted(kLandscape) + " -o " + Quoted(output) + " " +
                              options + " --background none");
    ASSERT_EQ(run.status, 0) << options << run.output;
    const Picture written = Read(output);
    ASSERT_TRUE(written);
    // Counts pixels whose top byte is 0 and pixels whose top byte is 255; a render needs some of
    // each to pass.
    const int64_t count = int64_t{Width(written.get())} * Height(written.get());
    int64_t transparent = 0, opaque = 0;
    for (int64_t i = 0; i < count; ++i) {
      transparent += Pixels(written.get())[i] >> 24 == 0;
      opaque += Pixels(written.get())[i] >> 24 == 255;
    }
    EXPECT_GT(transparent, 0) << options;
    EXPECT_GT(opaque, 0) << options;

    // With a colour, the same render is opaque everywhere.
    ASSERT_EQ(RunCli("render " + Quoted(kLandscape) + " -o " + Quoted(output) + " " + options +
                     " --background 204080")
                  .status,
              0);
    // The same count is reused, because the output path and size options are unchanged and only
    // the background differs.
    const Picture coloured = Read(output);
    for (int64_t i = 0; i < count; ++i) {
      ASSERT_EQ(Pixels(coloured.get())[i] >> 24, 255u) << options;
    }
  }
}

// Renders of a large photograph ended by a signal at different moments: none may leave
// a scratch folder in the temporary folder.
TEST(CliScratchFolders, InterruptedRendersLeaveNothingBehind) {
  const std::filesystem::path folder = StagedInstall::Folder() / "interrupted";
  const std::filesystem::path temporary = folder / "tmp";
  std::filesystem::create_directories(temporary);
  const std::string photo = (folder / "camera.jpg").string();
  // The input is a 3000 x 2000 JPEG written by WriteQuarters, rendered over and over with signals
  // sent at different moments.
  ASSERT_TRUE(testing::WriteQuarters(photo, 3000, 2000));
  const std::string output = (folder / "out.jpg").string();
  const std::string cli = VELMORA_STAGE_DIR "/velmora-cli";
  // Delays are in milliseconds before the signal is sent. The run index also picks the signal:
  // SIGINT on even runs, SIGTERM on odd ones.
  const int delays[] = {0, 5, 10, 20, 30, 30, 30, 30, 30, 60};
  for (size_t run = 0; run < std::size(delays); ++run) {
    const int signal = run % 2 == 0 ? SIGINT : SIGTERM;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // TMPDIR is set only in the child, so any scratch folder the program makes lands inside
      // temporary, where the parent can look.
      setenv("TMPDIR", temporary.c_str(), 1);
      execl(cli.c_str(), cli.c_str(), "render", photo.c_str(), "-o", output.c_str(),
            "--overwrite-input", static_cast<char*>(nullptr));
      // If execl fails, the child exits with 127 at once instead of returning into the copied test
      // process.
      _exit(127);
    }
    usleep(static_cast<useconds_t>(delays[run]) * 1000);
    kill(child, signal);
    int status = 0;
    // Waiting reaps the child, so it has fully exited before the folder is inspected.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Google Test evaluates the streamed message only on failure, so the first entry is
    // dereferenced only when the folder is not empty.
    EXPECT_TRUE(std::filesystem::is_empty(temporary))
        << "after " << delays[run]
        << " ms: " << std::filesystem::directory_iterator(temporary)->path();
    // temporary is rebuilt empty before each run, so a leftover from one run cannot affect the
    // next.
    std::filesystem::remove_all(temporary);
    std::filesystem::create_directories(temporary);
  }
}

}  // namespace
}  // namespace velmora

// Registers StagedInstall before RUN_ALL_TESTS so the staged program is ready for every test.
// Google Test owns the environment pointer.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
