// The scaling guide's worked example, as written there: the job file saved once, four
// shards run by GNU parallel with the local machine as the only host, the lists merged;
// the result is that of one batch run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pipeline/cli_run.h"
#include "tests/pipeline/staged_install.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::Quoted;
using testing::StagedInstall;

// Reads the whole file in binary mode, so pictures and lists compare byte for byte.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The indented command blocks of the guide's section `heading`, continuation lines
// joined.
std::vector<std::string> CommandsOf(const std::string& guide, const std::string& heading) {
  std::istringstream lines(guide);
  std::vector<std::string> commands;
  bool inSection = false;
  std::string pending;
  for (std::string line; std::getline(lines, line);) {
    // Any line starting "# " or "## " switches sections, and only a line equal to the whole
    // heading turns collecting on.
    if (line.rfind("## ", 0) == 0 || line.rfind("# ", 0) == 0) {
      inSection = line == heading;
      continue;
    }
    // Only lines indented by four spaces are commands; prose and blank lines are skipped, so blank
    // lines may sit between commands.
    if (!inSection || line.rfind("    ", 0) != 0) continue;
    std::string text = line.substr(line.find_first_not_of(' '));
    // A trailing backslash joins the next indented line directly: "a \" followed by "  b" gives "a
    // b", because the space before the backslash is kept.
    const bool continues = !text.empty() && text.back() == '\\';
    if (continues) text.pop_back();
    pending += text;
    if (!continues) {
      commands.push_back(pending);
      pending.clear();
    }
  }
  return commands;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again and the loop ends. The data folder's own path ends in "/data/", so this
  // matters here.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// Every file below `folder` with its bytes, by path relative to the folder.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // Only regular files are kept, keyed by relative path, so two trees compare regardless of
  // traversal order.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).string()] = ReadAll(entry.path());
  return files;
}

// Runs `script` with the staged velmora-cli first on the PATH; its exit status.
int RunScript(const std::string& script, std::string& output) {
  // The script is rewritten for every run, with the stage directory first on PATH, so velmora-cli
  // resolves to the staged build.
  const fs::path file = StagedInstall::Folder() / "example.sh";
  std::ofstream(file) << "export PATH=" << Quoted(VELMORA_STAGE_DIR) << ":\"$PATH\"\n"
                      << script << "\n";
  // stderr is merged into the captured output, which is appended to and never cleared.
  FILE* pipe = popen(("bash " + Quoted(file) + " 2>&1").c_str(), "r");
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ScalingGuide, GnuParallelExampleMakesTheSingleRun) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "GNU parallel is not installed (scripts/setup.sh installs it)";
  }
  const std::string guide = ReadAll(VELMORA_SOURCE_DIR "/docs/scaling.md");
  const fs::path data = StagedInstall::Folder() / "data";
  fs::create_directories(data / "photos" / "trip");
  // Ten pictures, the even ones in photos and the odd ones in photos/trip, 300, 320 … 480 pixels
  // wide and 200 high.
  for (int i = 0; i < 10; ++i) {
    const fs::path folder = i % 2 == 0 ? data / "photos" : data / "photos" / "trip";
    ASSERT_TRUE(testing::WriteQuarters((folder / ("p" + std::to_string(i) + ".jpg")).string(),
                                       300 + 20 * i, 200));
  }

  // The job file the guide keeps beside the pictures, then its example.
  std::vector<std::string> commands;
  // From this section only the command that saves the job file is taken, and exactly one must
  // exist.
  for (const std::string& command : CommandsOf(guide, "## How shards work")) {
    if (command.find("--save-job") != std::string::npos) commands.push_back(command);
  }
  ASSERT_EQ(commands.size(), 1u) << "the guide no longer saves its job file";
  const auto example = CommandsOf(guide, "## GNU parallel over several hosts");
  ASSERT_EQ(example.size(), 2u) << "the guide's example changed";
  EXPECT_NE(example[0].find("--sshlogin host1,host2,:"), std::string::npos) << example[0];
  commands.insert(commands.end(), example.begin(), example.end());
  std::string script;
  for (std::string command : commands) {
    // ":" alone is the local machine in GNU parallel, so the example runs without the remote
    // hosts.
    ReplaceAll(command, "--sshlogin host1,host2,:", "--sshlogin :");
    ReplaceAll(command, "/data/", data.string() + "/");
    // "|| exit $?" stops at the first failing command and passes its status on.
    script += command + " || exit $?\n";
  }
  std::string output;
  ASSERT_EQ(RunScript(script, output), 0) << script << output;

  // The reference is one recursive run over the same photos with the saved job file, written to
  // data/single.
  const std::string single = "velmora-cli batch -r " + Quoted(data / "photos") + " -o " +
                             Quoted(data / "single") + " --job " +
                             Quoted(data / "web-thumbs.json") + " --quiet";
  ASSERT_EQ(RunScript(single, output), 0) << output;

  std::map<std::string, std::string> one = FilesBelow(data / "single");
  std::map<std::string, std::string> shards = FilesBelow(data / "thumbs");
  for (int k = 1; k <= 4; ++k) {
    for (const char* list :
         {"manifest-%d-of-4.csv", "manifest-%d-of-4.json", "index-%d-of-4.html"}) {
      char name[64];
      std::snprintf(name, sizeof name, list, k);
      // Each shard leaves three lists named k-of-4. Erase returning 1 checks that each one exists
      // and removes it from the comparison.
      EXPECT_EQ(shards.erase(name), 1u) << name;
    }
  }
  EXPECT_EQ(one.size(), 10u + 3u);  // the pictures and the three lists
  // The rest of the shard output, merged lists included, must name the same files as the single
  // run and hold the same bytes.
  ASSERT_EQ(shards.size(), one.size());
  for (const auto& [name, bytes] : one) {
    ASSERT_EQ(shards.count(name), 1u) << name;
    // Compared with == so a failure prints the name, not the bytes.
    EXPECT_TRUE(shards[name] == bytes) << name;
  }
}

}  // namespace
}  // namespace velmora

// The staged install is a global environment: gtest sets it up before the tests and owns it
// afterwards.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
