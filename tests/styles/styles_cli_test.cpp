// velmora-cli styles and masks list what start-up loaded from the installation folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/styles/style_test_support.h"

namespace {

// status is the exit code, or -1 when the process did not exit normally.
struct CliRun {
  int status;
  std::string output;  // standard output and standard error together
};

// Writes a registry file in a fresh temporary folder that points InstallPath at installFolder. The
// file is passed through VELMORA_REGISTRY, so the command reads that folder, and "2>&1" merges its
// error output into the captured text.
CliRun RunCli(const std::string& installFolder, const std::string& arguments) {
  const std::string folder = velmora::styles_test::MakeTempFolder();
  const std::string registry = folder + "/key.reg";
  std::ofstream(registry) << "InstallPath=" << installFolder << "\n";
  const std::string command = "VELMORA_REGISTRY='" + registry +
                              "' '" VELMORA_STAGE_DIR "/velmora-cli' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(StylesCliTest, ListsTheShippedStylesAndMasksWithTheirIndexes) {
  const CliRun styles = RunCli(VELMORA_STAGE_DIR, "styles");
  ASSERT_EQ(styles.status, 0) << styles.output;
  for (const char* line : {"0: rect.tbs (pieces", "1: srounded.tbs (", "2: rounded.tbs (",
                           "3: crop corners.tbs (pieces, minimum "}) {
    EXPECT_NE(styles.output.find(line), std::string::npos) << line << "\n" << styles.output;
  }
  // The shipped styles' listing must report this shadow frame size.
  EXPECT_NE(styles.output.find("shadow frame 12 x 12"), std::string::npos) << styles.output;

  const CliRun masks = RunCli(VELMORA_STAGE_DIR, "masks");
  ASSERT_EQ(masks.status, 0) << masks.output;
  // rfind starting at position 0 matches only at the start, so this checks the output begins with
  // the rectangle entry.
  EXPECT_EQ(masks.output.rfind("0: rectangle  ", 0), 0u) << masks.output;
  EXPECT_NE(masks.output.find("\n1: shape000.png  "), std::string::npos);
  EXPECT_NE(masks.output.find("\n40: shape039.png  "), std::string::npos);
}

// An install folder with nothing to list exits with 1, and an extra argument exits with 2.
TEST(StylesCliTest, NothingToListOrStrayArgumentsFail) {
  const std::string empty = velmora::styles_test::MakeTempFolder();
  for (const char* command : {"styles", "masks"}) {
    SCOPED_TRACE(command);
    const CliRun none = RunCli(empty, command);
    EXPECT_EQ(none.status, 1) << none.output;
    const CliRun extra = RunCli(VELMORA_STAGE_DIR, std::string(command) + " 3");
    EXPECT_EQ(extra.status, 2) << extra.output;
  }
}

}  // namespace
