#include "app/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/install_folder.h"

namespace velmora {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  ASSERT_TRUE(app::WriteRegistryValues({{"InstallPath", "/opt/velmora x"}}, &error)) << error;
  EXPECT_EQ(app::ReadRegistryValue("InstallPath"), "/opt/velmora x");
  EXPECT_EQ(app::ReadRegistryValue("Major"), "1");
  EXPECT_FALSE(app::ReadRegistryValue("Minor").has_value());
}

TEST_F(RegistryTest, RefusesValuesThatWouldBreakTheFile) {
  std::string error;
  EXPECT_FALSE(app::WriteRegistryValues({{"InstallPath", "/a\nMajor=9"}}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(app::ReadRegistryKey().has_value());  // nothing written
}

TEST_F(RegistryTest, InstallFolderDropsTrailingSlashesAndPluginsFolderFollowsIt) {
  std::string error;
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
    EXPECT_EXIT(app::GetInstallFolder(), ::testing::ExitedWithCode(0),
                "Error: Can't find installation path!")
        << (contents ? contents : "(no file)");
  }
}

}  // namespace
}  // namespace velmora
