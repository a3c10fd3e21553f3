// The all-or-nothing writer every format uses: where its bytes land when the
// destination is a link, what it refuses, what it keeps of the file it replaces, and
// that a signal mid-write leaves no temporary file behind.
#include "plugins/common/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmora::plugin {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("velmora-atomic-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string In(const std::string& name) const { return (folder_ / name).string(); }
  static bool Save(const std::string& path, const std::string& text) {
    AtomicFile file(path);
    return file.IsOpen() && file.Write(text.data(), text.size()) && file.Commit();
  }
  static std::string Read(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
  }
  int Leftovers() const {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      count += entry.path().filename().string().rfind(".velmora-", 0) == 0;
    }
    return count;
  }

  fs::path folder_;
};

TEST_F(AtomicFileTest, WritesThroughLinksToTheirFinalTarget) {
  fs::create_directories(In("a/b"));
  const struct {
    const char* link;
    const char* points;  // relative to the link's folder
    const char* target;  // what must hold the bytes
  } cases[] = {
      {"direct", "a/b/one", "a/b/one"},    // target does not exist yet
      {"a/up", "../two", "two"},           // relative to the link, not the process
      {"chain", "a/up", "two"},            // a link to a link
      {"absolute", nullptr, "a/b/three"},  // an absolute target
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string points = c.points != nullptr ? c.points : In(c.target);
    fs::create_symlink(points, In(c.link));
    ASSERT_TRUE(Save(In(c.link), c.link));
    EXPECT_TRUE(fs::is_symlink(In(c.link)));
    EXPECT_EQ(Read(In(c.target)), c.link);
  }
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(AtomicFileTest, RefusesWhatIsNoRegularFile) {
  ASSERT_EQ(mkfifo(In("fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", In("to-fifo"));
  fs::create_symlink("loop-b", In("loop-a"));
  fs::create_symlink("loop-a", In("loop-b"));
  for (const char* name : {"fifo", "to-fifo", "loop-a"}) {
    SCOPED_TRACE(name);
    AtomicFile file(In(name));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Commit());
  }
  EXPECT_TRUE(fs::is_fifo(In("fifo")));
  EXPECT_TRUE(IsSpecialDestination(In("to-fifo")));
  EXPECT_TRUE(IsSpecialDestination("/dev/null"));
  EXPECT_FALSE(IsSpecialDestination(In("missing")));
  EXPECT_EQ(Leftovers(), 0);
}

TEST_F(AtomicFileTest, ReplacingKeepsTheFilesMode) {
  for (const mode_t mode : {0600u, 0640u, 0604u, 0755u}) {
    SCOPED_TRACE(mode);
    std::ofstream(In("kept")) << "old";
    ASSERT_EQ(chmod(In("kept").c_str(), mode), 0);
    ASSERT_TRUE(Save(In("kept"), "new"));
    struct stat facts {};
    ASSERT_EQ(stat(In("kept").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 07777, mode);
    EXPECT_EQ(Read(In("kept")), "new");
  }
  // A new file gets what a plain create would.
  const mode_t mask = umask(022);
  ASSERT_TRUE(Save(In("fresh"), "x"));
  umask(mask);
  struct stat facts {};
  ASSERT_EQ(stat(In("fresh").c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 07777, 0644u);
}

// A write ended by SIGINT or SIGTERM leaves the old file and no temporary file, and the
// process still ends by that signal. Also with a handler installed before ours (as the
// scratch folders install theirs), which must still run.
void EndBySignal(int signal) {
  struct sigaction restore {};
  restore.sa_handler = SIG_DFL;
  sigaction(signal, &restore, nullptr);
  raise(signal);
}

TEST_F(AtomicFileTest, SignalsMidWriteRemoveTheTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM}) {
    for (const bool earlierHandler : {false, true}) {
      SCOPED_TRACE(std::to_string(signal) + (earlierHandler ? " chained" : ""));
      std::ofstream(In("out")) << "old";
      const pid_t child = fork();
      if (child == 0) {
        if (earlierHandler) {
          struct sigaction action {};
          action.sa_handler = EndBySignal;
          sigaction(signal, &action, nullptr);
        }
        AtomicFile file(In("out"));
        file.Write("partial", 7);
        std::fflush(file.stream());
        raise(signal);
        _exit(0);  // not reached
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status));
      if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), signal);
      }
      EXPECT_EQ(Leftovers(), 0);
      EXPECT_EQ(Read(In("out")), "old");
    }
  }
}

}  // namespace
}  // namespace velmora::plugin
