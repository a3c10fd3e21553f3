/*
 * Tests the registry file that holds the installation path. It is read and written as name=value
 * lines, and the install and plugins folders are derived from it. RegistryTest names a per-user
 * key file through VELMORA_REGISTRY. SystemRegistryTest clears that and the XDG and HOME
 * variables, then builds per-user and machine-wide folders under a scratch root. Both fixtures
 * work under the temp directory and remove their folders afterwards, so tests never see each
 * other's keys.
 */
#include "app/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/install_folder.h"

namespace velmora {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid keeps parallel runs apart, and the extra "sub" level means writing must create
    // folders. Removing the grandparent first clears anything a crashed run left behind.
    file_ = std::filesystem::temp_directory_path() /
            ("velmora-registry-" + std::to_string(getpid()) + "/sub/key.reg");
    std::filesystem::remove_all(file_.parent_path().parent_path());
    setenv("VELMORA_REGISTRY", file_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(file_.parent_path().parent_path()); }

  std::filesystem::path file_;
};

TEST_F(RegistryTest, MissingFileIsAMissingKey) {
  EXPECT_FALSE(app::ReadRegistryKey().has_value());
  EXPECT_FALSE(app::ReadRegistryValue("InstallPath").has_value());
}

TEST_F(RegistryTest, WritingKeepsOtherValuesAndCreatesFolders) {
  std::string error;
  ASSERT_TRUE(app::WriteRegistryValues({{"Major", "1"}, {"InstallPath", "/old"}}, &error)) << error;
  // The second write replaces only InstallPath and keeps Major. A value containing a space is
  // stored as given.
  ASSERT_TRUE(app::WriteRegistryValues({{"InstallPath", "/opt/velmora x"}}, &error)) << error;
  EXPECT_EQ(app::ReadRegistryValue("InstallPath"), "/opt/velmora x");
  EXPECT_EQ(app::ReadRegistryValue("Major"), "1");
  EXPECT_FALSE(app::ReadRegistryValue("Minor").has_value());
}

TEST_F(RegistryTest, RefusesValuesThatWouldBreakTheFile) {
  std::string error;
  // A newline would turn the value into a second "Major=9" line, so the whole write is refused
  // with an error and no file is created.
  EXPECT_FALSE(app::WriteRegistryValues({{"InstallPath", "/a\nMajor=9"}}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(app::ReadRegistryKey().has_value());  // nothing written
}

TEST_F(RegistryTest, InstallFolderDropsTrailingSlashesAndPluginsFolderFollowsIt) {
  std::string error;
  // Trailing slashes are dropped from "/opt/velmora//", and the plugins folder is the install
  // folder plus "/System".
  ASSERT_TRUE(app::WriteRegistryValues({{"InstallPath", "/opt/velmora//"}}, &error));
  EXPECT_EQ(app::GetInstallFolder(), "/opt/velmora");
  EXPECT_EQ(app::GetPluginsFolder(), "/opt/velmora/System");
}

TEST_F(RegistryTest, MissingOrEmptyInstallPathEndsTheProcess) {
  // No key at all, then a key whose value is empty, then a key without the value.
  for (const char* contents : {static_cast<const char*>(nullptr), "InstallPath=\n", "Major=1\n"}) {
    if (contents != nullptr) {
      std::filesystem::create_directories(file_.parent_path());
      std::ofstream(file_) << contents;
    }
    // EXPECT_EXIT runs the call in a child process. In all three cases the process must print this
    // message and exit with code 0.
    EXPECT_EXIT(app::GetInstallFolder(), ::testing::ExitedWithCode(0),
                "Error: Can't find installation path!")
        << (contents ? contents : "(no file)");
  }
}


// The machine-wide key under the XDG configuration folders, as a package installs it, and
// the per-user key over it.
class SystemRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("velmora-system-registry-" + std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    // Each variable is saved and unset, so key paths come only from the HOME and XDG_CONFIG_DIRS
    // set below.
    for (const char* name : {"VELMORA_REGISTRY", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "HOME"}) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      unsetenv(name);
    }
    setenv("HOME", (root_ / "home").c_str(), 1);
    // The list holds an absolute folder, a relative entry and a folder with a trailing slash. Keys
    // in both absolute folders are still found.
    setenv("XDG_CONFIG_DIRS", ((root_ / "first").string() + ":relative:" +
                               (root_ / "second/").string()).c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(root_);
    // XDG_CONFIG_DIRS is unset explicitly because the restore loop below only puts back variables
    // that existed before SetUp.
    unsetenv("XDG_CONFIG_DIRS");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  void Write(const std::filesystem::path& folder, const std::string& contents) {
    std::filesystem::create_directories(folder / "Kestrune");
    // Machine-wide keys are named "Velmora-Pro.reg", while the per-user key is "Velmora Pro.reg".
    std::ofstream(folder / "Kestrune" / "Velmora-Pro.reg") << contents;
  }

  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(SystemRegistryTest, MachineWideKeyServesAUserWithoutOne) {
  EXPECT_FALSE(app::ReadRegistryKey().has_value());
  Write(root_ / "second", "InstallPath=/usr/lib/velmora\nMajor=1\n");
  EXPECT_EQ(app::GetInstallFolder(), "/usr/lib/velmora");
  // An earlier folder of XDG_CONFIG_DIRS is the more important one.
  Write(root_ / "first", "InstallPath=/opt/velmora\n");
  EXPECT_EQ(app::GetInstallFolder(), "/opt/velmora");
  EXPECT_EQ(app::ReadRegistryValue("Major"), "1");
}

TEST_F(SystemRegistryTest, PerUserValuesWinAndOnlyTheyAreWritten) {
  Write(root_ / "second", "InstallPath=/usr/lib/velmora\nMajor=1\n");
  std::string error;
  ASSERT_TRUE(app::WriteRegistryValues({{"InstallPath", "/home/me/velmora"}}, &error)) << error;
  // With XDG_CONFIG_HOME unset, the per-user key lives under HOME/.config.
  EXPECT_EQ(app::RegistryFilePath(), (root_ / "home/.config/Kestrune/Velmora Pro.reg").string());
  EXPECT_EQ(app::GetInstallFolder(), "/home/me/velmora");
  EXPECT_EQ(app::ReadRegistryValue("Major"), "1");  // still the machine-wide value
  std::ifstream user(app::RegistryFilePath());
  const std::string written((std::istreambuf_iterator<char>(user)), {});
  // Only the written value reaches the user file. Machine-wide values are not copied into it.
  EXPECT_EQ(written, "InstallPath=/home/me/velmora\n");
}

TEST_F(SystemRegistryTest, NamedRegistryFileIsTheOnlyKey) {
  Write(root_ / "first", "InstallPath=/usr/lib/velmora\n");
  // Once a file is named, the machine-wide folders are not consulted. The named file does not
  // exist, so there is no key.
  setenv("VELMORA_REGISTRY", (root_ / "named.reg").c_str(), 1);
  EXPECT_TRUE(app::SystemRegistryFilePaths().empty());
  EXPECT_FALSE(app::ReadRegistryKey().has_value());
}

}  // namespace
}  // namespace velmora
