// velmora-cli batch through the staged program: outputs byte for byte those of render,
// failures and the exit status, collisions, the dry run, progress lines, job files for
// batch and render, and shards merged into the lists of one run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pipeline/cli_run.h"
#include "tests/pipeline/staged_install.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::Quoted;
using testing::RunCli;
using testing::StagedInstall;

// The fixture photograph copied into every test's input folder; the path is built by joining
// string literals, so VELMORA_SOURCE_DIR must expand to a literal.
const fs::path kLandscape = VELMORA_SOURCE_DIR "/tests/pipeline/fixtures/landscape.png";

// Reads the whole file as bytes through rdbuf; a file that cannot be opened reads as an empty
// string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every file below `folder` with its bytes, by path relative to the folder.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      // Keys come from fs::relative in native form, so on POSIX the subfolder picture's output is
      // keyed as more/square.jpg.
      files[fs::relative(entry.path(), folder).string()] = ReadAll(entry.path());
    }
  }
  return files;
}

// Each test works in its own folder under the staged install, named after the test and removed
// both before and after, so no test sees another test's files.
class BatchCli : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        StagedInstall::Folder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clearing first removes anything left by an earlier run that ended before TearDown.
    fs::remove_all(folder_);
    fs::create_directories(in());
    // A photograph, pictures of other proportions and formats, one in a subfolder.
    fs::copy_file(kLandscape, in() / "landscape.png");
    // These make wide, tall and square proportions; together with landscape.png there are three
    // pictures at the top level and one in more/, four in all.
    EXPECT_TRUE(testing::WriteQuarters((in() / "wide.jpg").string(), 500, 150));
    EXPECT_TRUE(testing::WriteQuarters((in() / "tall.bmp").string(), 90, 260));
    fs::create_directories(in() / "more");
    EXPECT_TRUE(testing::WriteQuarters((in() / "more" / "square.tga").string(), 200, 200));
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path in() const { return folder_ / "in"; }
  // Output folders are siblings of in(), so a recursive batch of in() never walks into its own
  // outputs.
  fs::path out(const std::string& name = "out") const { return folder_ / name; }

  fs::path folder_;
};

// With two workers, each picture is written with the bytes render writes for it alone,
// whatever the job, the format and the transparency.
TEST_F(BatchCli, OutputsAreTheBytesOfRender) {
  struct Job {
    const char* options;
    const char* extension;
  };
  const Job jobs[] = {
      {"", "jpg"},
      {"--size 200x150 --smart-crop --sharpen --quality 80", "jpg"},
      {"--turn 1 --crop 0.1,0.1,0.9,0.8 --effect shadow --format png", "png"},
      {"--styles-kind masks --mask 3 --background none --format png", "png"},
      {"--styles-kind masks --mask 3 --background none --format gif --gif-colors 32", "gif"},
      {"--plain --bind width --size 120x90 --format bmp --text 'Batch #yyyy' --text-anchor 0",
       "bmp"},
  };
  const std::vector<std::string> pictures = {"landscape.png", "wide.jpg", "tall.bmp",
                                             "more/square.tga"};
  // The output folder is emptied for every job, so files from an earlier job cannot satisfy the
  // exists check.
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.options);
    fs::remove_all(out());
    const CliRun run = RunCli("batch -r --jobs 2 --quiet " + std::string(job.options) + " " +
                              Quoted(in()) + " -o " + Quoted(out()));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const std::string& picture : pictures) {
      // The output keeps the picture's subfolder and takes the job's extension, so more/square.tga
      // becomes more/square.png under out() for the png jobs.
      const fs::path made =
          out() / fs::path(picture).replace_extension(std::string(".") + job.extension);
      // One file per extension is reused for every picture, and each render overwrites it just
      // before the comparison.
      const fs::path single = folder_ / (std::string("single.") + job.extension);
      const CliRun alone = RunCli("render " + std::string(job.options) + " " +
                                  Quoted(in() / picture) + " -o " + Quoted(single));
      ASSERT_EQ(alone.status, 0) << alone.output;
      ASSERT_TRUE(fs::exists(made)) << made;
      // Comparing with == inside EXPECT_TRUE prints only the picture name on failure, not the
      // bytes.
      EXPECT_TRUE(ReadAll(made) == ReadAll(single)) << picture;
    }
  }
}

// A file that fails is named with its reason, the rest are written, the summary counts
// each kind and the exit status is 1; the manifest records the reason.
TEST_F(BatchCli, AFailureIsReportedAndTheRestAreWritten) {
  // A file that begins with a PNG signature but cannot be decoded, unlike notes.txt, which no
  // module reads.
  std::ofstream(in() / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n cut short";
  std::ofstream(in() / "notes.txt") << "no picture";
  const CliRun run = RunCli("batch " + Quoted(in()) + " -o " + Quoted(out()), true);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.errors, "broken.png: cannot read the file: ")) << run.errors;
  // Without -r the picture in more/ is not visited, so the three top-level pictures are done,
  // notes.txt is skipped and broken.png fails.
  EXPECT_TRUE(Contains(run.errors, "3 done, 1 skipped, 1 failed")) << run.errors;
  EXPECT_TRUE(run.output.empty()) << run.output;
  EXPECT_TRUE(fs::exists(out() / "landscape.jpg"));
  EXPECT_FALSE(fs::exists(out() / "broken.jpg"));
  const std::string csv = ReadAll(out() / "manifest.csv");
  // The failed and skipped rows carry zeros in the three numeric columns, and the skipped row has
  // an empty output name.
  EXPECT_TRUE(Contains(csv, "/broken.png,broken.jpg,0,0,0,failed,cannot read the file: ")) << csv;
  EXPECT_TRUE(Contains(csv, "/notes.txt,,0,0,0,skipped,no module reads files of this type"));
}

// Names are checked before anything is written; the dry run prints them and writes
// nothing.
TEST_F(BatchCli, CollisionsAndTheDryRun) {
  // With jpg as the default output, wide.png and the existing wide.jpg both map to wide.jpg, which
  // gives one collision.
  EXPECT_TRUE(testing::WriteQuarters((in() / "wide.png").string(), 40, 30));
  CliRun run = RunCli("batch " + Quoted(in()) + " -o " + Quoted(out()));
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.output, "1 name collision")) << run.output;
  EXPECT_TRUE(Contains(run.output, "both become " + (out() / "wide.jpg").string())) << run.output;
  // The collision ends the run before the output folder is even made.
  EXPECT_FALSE(fs::exists(out()));

  // The {n:2} counter makes every name distinct, so the wide pair no longer collides. The counter
  // pads to two digits and --case upper applies to the name, so landscape.png becomes
  // 01_LANDSCAPE.jpg.
  run = RunCli("batch -r --dry-run --name '{n:2}_{name}' --case upper " + Quoted(in()) + " -o " +
                   Quoted(out()),
               true);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(Contains(run.output, (in() / "landscape.png").string() + " -> " +
                                       (out() / "01_LANDSCAPE.jpg").string()))
      << run.output;
  EXPECT_TRUE(Contains(run.output, " -> " + (out() / "more" / "02_SQUARE.jpg").string()))
      << run.output;
  EXPECT_FALSE(fs::exists(out()));
}

// --progress json prints one line per picture on standard output, nothing else.
TEST_F(BatchCli, ProgressLines) {
  const CliRun run =
      RunCli("batch -r --progress json --jobs 2 " + Quoted(in()) + " -o " + Quoted(out()), true);
  ASSERT_EQ(run.status, 0) << run.errors;
  std::istringstream lines(run.output);
  std::string line;
  int count = 0;
  int64_t lastFinished = 0;
  while (std::getline(lines, line)) {
    // With exceptions off, bad input parses to a discarded value that is_object rejects, so a
    // stray line fails the assertion instead of throwing.
    const nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(value.is_object()) << line;
    EXPECT_EQ(value["total"].get<int64_t>(), 4);
    EXPECT_EQ(value["status"].get<std::string>(), "done");
    lastFinished = value["finished"].get<int64_t>();
    EXPECT_TRUE(fs::exists(value["output"].get<std::string>()));
    ++count;
  }
  EXPECT_EQ(count, 4);
  // The last line must show finished equal to total, 4 of 4, whichever of the two workers ends
  // last.
  EXPECT_EQ(lastFinished, 4);
}

// Usage errors end with status 2 and say what is wrong.
TEST_F(BatchCli, UsageErrors) {
  const struct {
    std::string arguments;
    const char* says;
  } cases[] = {
      {"batch in", "needs an output folder"},
      {"batch -o out", "needs inputs"},
      {"batch in -o out --if-exists never", "--if-exists takes skip, overwrite or rename"},
      {"batch in -o out --shard 5/4", "--shard takes K/N"},
      {"batch in -o out --name '{size}'", "unknown token {size}"},
      {"batch in -o out --format tiff", "--format takes jpg, png, gif, bmp, tga, webp or avif"},
      {"batch in -o out --overwrite-input", "--overwrite-input does not apply"},
      {"batch - -o out", "--from -"},
      {"batch in -o out --quality 101", "--quality takes 0 to 100"},
      {"batch in -o out --jobs 0", "--jobs takes 1 to 256"},
  };
  // Each usage message is looked for in output, and every case must end with status 2.
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments << run.output;
    EXPECT_TRUE(Contains(run.output, c.says)) << c.arguments << ": " << run.output;
  }
  // Help is not a usage error: it ends with status 0 and lists the batch options.
  const CliRun help = RunCli("batch --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Contains(help.output, "--if-exists skip|overwrite|rename"));
  EXPECT_TRUE(Contains(help.output, "--smart-crop"));
}

// A job file gives render and batch the settings the options give, options beside it
// win, --save-job writes one back; a wrong key or value is refused with its name.
TEST_F(BatchCli, JobFiles) {
  const fs::path job = folder_ / "job.json";
  // This job holds the same settings as the options string below, with sharpen given as a number
  // and plain false, so the two renders must agree byte for byte.
  std::ofstream(job) << R"({"velmora-job": 1,
    "render": {"size": "150x100", "smart-crop": true, "quality": 70, "sharpen": 0.3,
               "plain": false, "text": "#yyyy"},
    "batch": {"name": "{name}-job", "if-exists": "skip", "list": "csv"}})";
  const std::string options =
      "--size 150x100 --smart-crop --quality 70 --sharpen=0.3 --text '#yyyy'";

  const fs::path byJob = folder_ / "by-job.jpg", byOptions = folder_ / "by-options.jpg";
  ASSERT_EQ(RunCli("render --job " + Quoted(job) + " " + Quoted(in() / "landscape.png") + " -o " +
                   Quoted(byJob))
                .status,
            0);
  ASSERT_EQ(RunCli("render " + options + " " + Quoted(in() / "landscape.png") + " -o " +
                   Quoted(byOptions))
                .status,
            0);
  EXPECT_TRUE(ReadAll(byJob) == ReadAll(byOptions));
  // An option beside the job file wins.
  ASSERT_EQ(RunCli("render --job=" + Quoted(job) + " --quality 95 " +
                   Quoted(in() / "landscape.png") + " -o " + Quoted(byJob))
                .status,
            0);
  EXPECT_FALSE(ReadAll(byJob) == ReadAll(byOptions));

  // The batch section adds the name template, skip, and a csv list; that list choice is why
  // manifest.csv exists and index.html does not.
  ASSERT_EQ(
      RunCli("batch --job " + Quoted(job) + " " + Quoted(in()) + " -o " + Quoted(out())).status, 0);
  EXPECT_TRUE(ReadAll(out() / "landscape-job.jpg") == ReadAll(byOptions));
  EXPECT_TRUE(fs::exists(out() / "manifest.csv"));
  EXPECT_FALSE(fs::exists(out() / "index.html"));

  // Saved from options, read back: the same pictures.
  const fs::path saved = folder_ / "saved.json";
  // With --save-job and no inputs or output, the run writes the job and exits 0; the job is then
  // read back into a fresh folder.
  ASSERT_EQ(
      RunCli("batch " + options + " --name '{name}-job' --list csv --save-job " + Quoted(saved))
          .status,
      0);
  ASSERT_EQ(
      RunCli("batch --job " + Quoted(saved) + " " + Quoted(in()) + " -o " + Quoted(out("again")))
          .status,
      0);
  EXPECT_EQ(FilesBelow(out("again")).at("landscape-job.jpg"), ReadAll(byOptions));

  const struct {
    const char* document;
    const char* says;
  } refused[] = {
      {R"({"velmora-job": 1, "render": {"qualty": 90}})", "unknown key render.qualty"},
      {R"({"velmora-job": 1, "render": {"quality": 101}})", "render.quality: --quality takes 0"},
      {R"({"velmora-job": 1, "render": {"plain": "yes"}})", "render.plain: takes true"},
      {R"({"velmora-job": 1, "render": {"smart-crop": "yes"}})",
       "render.smart-crop: --smart-crop takes centre or attention"},
      {R"({"velmora-job": 1, "render": {"size": true}})", "render.size: takes a value"},
      {R"({"velmora-job": 1, "batch": {"if-exists": "never"}})", "batch.if-exists: --if-exists"},
      {R"({"velmora-job": 1, "render": {"name": "x"}})", "unknown key render.name"},
      {R"({"velmora-job": 1, "batch": {"smart-crop": true}})", "unknown key batch.smart-crop"},
      {R"({"velmora-job": 1, "colour": 1})", "unknown key \"colour\""},
      {R"({"velmora-job": 2})", "version 2 is newer"},
      {R"({"render": {}})", "\"velmora-job\" must give"},
      {R"({"velmora-job": 1, "render": {"size": "150x100",}})", "line 1: "},
  };
  for (const auto& c : refused) {
    std::ofstream(job, std::ios::trunc) << c.document;
    for (const std::string command : {"render", "batch"}) {
      const CliRun run =
          RunCli(command + " --job " + Quoted(job) + " " + Quoted(in() / "landscape.png") + " -o " +
                 Quoted(folder_ / "x.jpg"));
      // Only documents naming if-exists are skipped for render; every other document must be
      // refused by both commands with status 2 and a message naming the job file.
      const bool batchOnly = Contains(c.document, "if-exists");
      if (command == "render" && batchOnly) continue;  // render never reads those values
      EXPECT_EQ(run.status, 2) << command << " " << c.document << run.output;
      EXPECT_TRUE(Contains(run.output, "job file " + job.string() + ": "))
          << command << " " << run.output;
      EXPECT_TRUE(Contains(run.output, c.says)) << command << " " << c.document << run.output;
    }
  }
}

// Four shards into one folder write exactly the single run's files, and their merged
// lists are the single run's lists.
TEST_F(BatchCli, FourShardsMakeTheSingleRun) {
  // Twelve pictures spread over three folders, with widths from 60 to 137 and a height of 80, so
  // each file differs.
  for (int i = 0; i < 3; ++i) fs::create_directories(in() / ("d" + std::to_string(i)));
  for (int i = 0; i < 12; ++i) {
    EXPECT_TRUE(testing::WriteQuarters(
        (in() / ("d" + std::to_string(i % 3)) / ("p" + std::to_string(i) + ".jpg")).string(),
        60 + 7 * i, 80));
  }
  // The single run and the four shards use the same job string, so the {n:2} numbering must come
  // out the same across shards.
  const std::string job = "-r --name '{n:2}-{name}' --size 100x80 --smart-crop " + Quoted(in());
  ASSERT_EQ(RunCli("batch " + job + " -o " + Quoted(out("single"))).status, 0);
  for (int k = 1; k <= 4; ++k) {
    const CliRun run = RunCli("batch " + job + " -o " + Quoted(out("shards")) + " --shard " +
                              std::to_string(k) + "/4 --jobs 1");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(out("shards") / ("manifest-" + std::to_string(k) + "-of-4.json")));
  }
  const CliRun merge = RunCli("batch --merge " + Quoted(out("shards")));
  ASSERT_EQ(merge.status, 0) << merge.output;

  std::map<std::string, std::string> single = FilesBelow(out("single"));
  std::map<std::string, std::string> shards = FilesBelow(out("shards"));
  for (int k = 1; k <= 4; ++k) {
    const std::string suffix = "-" + std::to_string(k) + "-of-4";
    // Each shard writes its own three lists with a -k-of-4 suffix; removing them leaves what must
    // match the single run.
    for (const char* list : {"manifest%s.csv", "manifest%s.json", "index%s.html"}) {
      char name[64];
      std::snprintf(name, sizeof name, list, suffix.c_str());
      EXPECT_EQ(shards.erase(name), 1u) << name;
    }
  }
  // There are sixteen pictures, four from SetUp and twelve above, plus the run's three lists:
  // manifest.csv, manifest.json and index.html.
  EXPECT_EQ(single.size(), 16u + 3u);
  ASSERT_EQ(shards.size(), single.size());
  for (const auto& [name, bytes] : single) {
    ASSERT_EQ(shards.count(name), 1u) << name;
    EXPECT_TRUE(shards[name] == bytes) << name;
  }
  // Merging needs every shard.
  fs::remove(out("shards") / "manifest-3-of-4.json");
  const CliRun missing = RunCli("batch --merge " + Quoted(out("shards")));
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Contains(missing.output, "manifest-3-of-4.json is missing")) << missing.output;
}

// Ctrl+C lets the pictures under way finish and stops; the files there are whole, the
// lists say what was left, and a second run with --if-exists skip does the rest.
TEST_F(BatchCli, InterruptedAndResumed) {
  // Without -r the run sees these forty plus SetUp's three top-level pictures, 43 in all; the
  // large size keeps it busy while the signal arrives.
  for (int i = 0; i < 40; ++i) {
    EXPECT_TRUE(
        testing::WriteQuarters((in() / ("big" + std::to_string(i) + ".jpg")).string(), 1600, 1200));
  }
  // The binary is started directly rather than through RunCli, so the test can signal the process
  // while it works.
  const std::string command = "'" VELMORA_STAGE_DIR
                              "/velmora-cli' batch --jobs 1 --progress json " +
                              Quoted(in()) + " -o " + Quoted(out()) + " --if-exists skip";
  int fromChild[2];
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t child = fork();
  // In the child, stdout goes into the pipe and stderr is dropped; exec replaces the shell, so
  // SIGINT reaches velmora-cli itself.
  if (child == 0) {
    dup2(fromChild[1], STDOUT_FILENO);
    close(fromChild[0]);
    execl("/bin/sh", "sh", "-c", ("exec " + command + " 2>/dev/null").c_str(),
          static_cast<char*>(nullptr));
    // _exit ends a child whose execl failed without running atexit handlers or test teardown in
    // the copied process.
    _exit(127);
  }
  // The parent closes its write end so that read sees end of file once the child exits.
  close(fromChild[1]);
  // Stop it once the first picture is done.
  char c;
  // Reads one byte at a time up to the first newline, which is the first progress line, meaning
  // one picture is done.
  while (read(fromChild[0], &c, 1) == 1 && c != '\n') {
  }
  kill(child, SIGINT);
  // Draining the rest keeps the child from blocking on a full pipe while it finishes.
  while (read(fromChild[0], &c, 1) == 1) {
  }
  close(fromChild[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // 130 is 128 plus SIGINT's number 2.
  EXPECT_EQ(WEXITSTATUS(status), 130);

  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(out())) {
    const std::string name = entry.path().filename().string();
    // No temporary or hidden file may remain, which is how this test checks that every written
    // file is whole.
    EXPECT_TRUE(name.find(".tmp") == std::string::npos && name[0] != '.') << name;
    if (entry.path().extension() == ".jpg") ++pictures;
  }
  EXPECT_GE(pictures, 1);
  // At least the first picture was written, and fewer than all 43.
  EXPECT_LT(pictures, 43);
  EXPECT_TRUE(Contains(ReadAll(out() / "manifest.csv"), "the batch was stopped before it"));

  const CliRun again =
      RunCli("batch " + Quoted(in()) + " -o " + Quoted(out()) + " --if-exists skip", true);
  EXPECT_EQ(again.status, 0) << again.errors;
  // The resumed run skips every picture already written and does the rest; with 5 written, it
  // reports 38 done, 5 skipped, 0 failed.
  EXPECT_TRUE(Contains(again.errors, std::to_string(43 - pictures) + " done, " +
                                         std::to_string(pictures) + " skipped, 0 failed"))
      << again.errors;
}

}  // namespace
}  // namespace velmora

// The StagedInstall environment is registered before RUN_ALL_TESTS, so it is set up before any
// test calls StagedInstall::Folder; googletest takes ownership of the pointer.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
