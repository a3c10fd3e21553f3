// Scratch folders leave nothing behind: a short task's folder goes when the task ends,
// and every folder goes when SIGINT or SIGTERM ends the process.
#include "imaging/styles/scratch_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace velmora::imaging {
namespace {

namespace fs = std::filesystem;

fs::path FreshTemporaryFolder(const std::string& name) {
  const fs::path folder =
      fs::temp_directory_path() / ("velmora-scratch-test-" + name + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

TEST(ScratchFolder, AShortTasksFolderGoesWithItsFiles) {
  fs::path made;
  {
    const ScopedScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    made = folder.path();
    EXPECT_TRUE(fs::is_directory(made));
    std::ofstream(made / "temp.png") << "piece";
  }
  EXPECT_FALSE(fs::exists(made));
}

TEST(ScratchFolder, TheProcessFolderLastsUntilTheProcessEnds) {
  const std::string& folder = ProcessScratchFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(&ProcessScratchFolder(), &folder);
  { const ScopedScratchFolder other; }
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST(ScratchFolder, SigintAndSigtermRemoveEveryFolder) {
  for (const int signal : {SIGINT, SIGTERM}) {
    const fs::path temporary = FreshTemporaryFolder(std::to_string(signal));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // In the child: folders under a temporary folder of its own, with files in them.
      setenv("TMPDIR", temporary.c_str(), 1);
      const ScopedScratchFolder task;
      if (task.path().empty()) _exit(3);
      std::ofstream(task.path() + "/temp.png") << "piece";
      const std::string& lasting = ProcessScratchFolder();
      if (!lasting.empty()) std::ofstream(lasting + "/tmp.jpg") << "preview";
      raise(signal);
      _exit(4);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
    }
    EXPECT_TRUE(fs::is_empty(temporary)) << fs::directory_iterator(temporary)->path();
    fs::remove_all(temporary);
  }
}

}  // namespace
}  // namespace velmora::imaging
