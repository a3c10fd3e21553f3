// velmora-cli as a user meets it: fatal start-up errors, registration, plug-in listing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Result of one CLI run; status is the exit code, or -1 when the process did not exit normally,
// such as when a signal killed it.
struct CliRun {
  int status;
  std::string output;  // standard output and standard error together
};

// Runs the staged binary through the shell with VELMORA_REGISTRY set for that process only. The
// registry and binary paths are single-quoted, but arguments go in as-is, so callers quote any
// paths inside them.
CliRun RunCli(const std::string& registry, const std::string& arguments) {
  const std::string command = "VELMORA_REGISTRY='" + registry +
                              "' '" VELMORA_STAGE_DIR "/velmora-cli' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  // pclose yields a wait status, so the exit code is unpacked with WEXITSTATUS.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name uses the process id, so separate test processes do not share a registry, and
    // each test's TearDown clears it.
    folder_ = std::filesystem::temp_directory_path() / ("velmora-cli-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    // Only the path is set here; the file does not exist until a test writes it or runs register.
    registry_ = (folder_ / "key.reg").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  std::string registry_;
};

TEST_F(CliTest, HelpVersionAndUsageErrors) {
  const CliRun help = RunCli(registry_, "--help");
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"register", "plugins", "info", "convert", "thumbnail"}) {
    EXPECT_NE(help.output.find(command), std::string::npos) << command;
  }
  EXPECT_EQ(RunCli(registry_, "--version").status, 0);
  const CliRun unknown = RunCli(registry_, "frobnicate");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.output.find("unknown command 'frobnicate'"), std::string::npos);
  // Usage errors exit with 2, apart from other failures.
  EXPECT_EQ(RunCli(registry_, "thumbnail a.gif b.gif").status, 2);  // no --size
}

TEST_F(CliTest, MissingInstallationFolderIsFatalWithTheProgramsMessage) {
  // The null case runs with no registry file at all; the second writes an empty InstallPath. Both
  // must give the same fatal message.
  for (const char* contents : {static_cast<const char*>(nullptr), "InstallPath=\n"}) {
    // The temporary stream is flushed and closed at the end of this statement, before the CLI
    // reads the file.
    if (contents != nullptr) std::ofstream(registry_) << contents;
    const CliRun run = RunCli(registry_, "plugins");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("Error: Can't find installation path!"), std::string::npos)
        << run.output;
  }
}

TEST_F(CliTest, RegisterThenListTheStagedLibraries) {
  EXPECT_NE(RunCli(registry_, "register /nonexistent/velmora").status, 0);
  const CliRun registered = RunCli(registry_, "register '" VELMORA_STAGE_DIR "'");
  ASSERT_EQ(registered.status, 0) << registered.output;
  const CliRun plugins = RunCli(registry_, "plugins");
  EXPECT_EQ(plugins.status, 0) << plugins.output;
  EXPECT_NE(plugins.output.find("rasterkit.dmg\n  module 0: kind 2 (raster services)"),
            std::string::npos)
      << plugins.output;
  EXPECT_EQ(plugins.output.find("Dll Not Loaded!"), std::string::npos) << plugins.output;
}

TEST_F(CliTest, InfoReportsFilesNobodyReadsAndFailsAtTheEnd) {
  // Each test starts with an empty folder, so it must register again.
  ASSERT_EQ(RunCli(registry_, "register '" VELMORA_STAGE_DIR "'").status, 0);
  const std::string file = (folder_ / "notes.unknownext").string();
  std::ofstream(file) << "text";
  const CliRun run = RunCli(registry_, "info --json '" + file + "'");
  // An unreadable file makes the run exit with 1, yet the JSON array is still printed.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      run.output.find("notes.unknownext: cannot read the file: no module reads files of this type"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("[]"), std::string::npos) << run.output;
}

}  // namespace
