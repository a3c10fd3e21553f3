// velmora-cli dates: the twelve templates for a file's date (the date a photo was
// taken, as the text watermark prints it) or for today.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/dates/date_tokens.h"
#include "tests/metadata/photo_fixture.h"

namespace {

// Status is the exit code of the command, or -1 when the shell did not exit normally, so a crash
// never matches an expected 0, 1 or 2.
struct CliRun {
  int status;
  std::string output;  // standard output and standard error together
};

// LC_ALL=C pins the month and day names to English. The binary path is quoted here, but the
// arguments go into the shell command as given, so callers put single quotes around paths
// themselves.
CliRun RunCli(const std::string& arguments) {
  const std::string command =
      "LC_ALL=C '" VELMORA_STAGE_DIR "/velmora-cli' dates " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// getline drops each '\n', so a final newline adds no empty line and twelve printed lines give a
// size of 12.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CliDates, TwelveTemplatesForAFileAndForToday) {
  const std::string fixture = "'" VELMORA_SOURCE_DIR "/tests/watermark/fixtures/icon8.ico'";
  // The empty argument string runs the command with no file, which asks for today's date.
  for (const std::string& arguments : {fixture, std::string()}) {
    const CliRun run = RunCli(arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto lines = Lines(run.output);
    ASSERT_EQ(lines.size(), 12u) << run.output;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string suffix = " - " + std::string(velmora::imaging::dates::kDateTemplates[i]);
      // At least three characters must come before the suffix (the shortest expansion, of "#M.#d",
      // is like "3.5"), so a line whose date expanded to nothing fails here.
      ASSERT_GT(lines[i].size(), suffix.size() + 2) << lines[i];
      EXPECT_EQ(lines[i].substr(lines[i].size() - suffix.size()), suffix);
    }
  }
  // Today's line 4 ("#MM.#dd.#yyyy") is the UTC date.
  const CliRun today = RunCli("");
  const std::string expected =
      velmora::imaging::dates::ExpandDateTokens("#MM.#dd.#yyyy", "", velmora::imaging::dates::kDateSourceNow);
  EXPECT_EQ(Lines(today.output)[4], expected + " - #MM.#dd.#yyyy");
}

// A photo's templates show the day it was taken, not the day its file was copied: the
// date the watermark prints.
TEST(CliDates, APhotoShowsTheDateItWasTaken) {
  // The process id keeps parallel test runs from sharing the file. overwrite_existing stops a
  // leftover copy from making copy_file throw.
  const std::filesystem::path photo = std::filesystem::temp_directory_path() /
                                      ("velmora-dates-" + std::to_string(getpid()) + ".jpg");
  std::filesystem::copy_file(VELMORA_SOURCE_DIR "/tests/formats-lib/fixtures/jpeg/baseline.jpg",
                             photo, std::filesystem::copy_options::overwrite_existing);
  velmora::testing::AddCameraMetadata(photo.string(), "2019:07:14 18:30:05");
  const CliRun run = RunCli("'" + photo.string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto lines = Lines(run.output);
  ASSERT_EQ(lines.size(), 12u) << run.output;
  EXPECT_EQ(lines[4], "07.14.2019 - #MM.#dd.#yyyy");
  EXPECT_EQ(lines[8], "14-July-2019 - #dd-#MMMM-#yyyy");
  std::filesystem::remove(photo);
}

TEST(CliDates, UnreadableFileAndUsageErrors) {
  const CliRun missing = RunCli("/no/such/picture.jpg");
  // An unreadable file gives exit status 1 and names the path. Two paths, or an option instead of
  // a path, give the usage status 2.
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("cannot read /no/such/picture.jpg"), std::string::npos);
  EXPECT_EQ(RunCli("a.jpg b.jpg").status, 2);
  EXPECT_EQ(RunCli("--now").status, 2);
}

}  // namespace
