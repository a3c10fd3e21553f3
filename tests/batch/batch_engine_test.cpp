// The batch engine on pictures written by the staged format libraries: plans (names,
// collisions, the existing-file policy, inputs never overwritten), workers (outputs
// byte-identical to single renders, a job kept while the records change, failures in
// the middle, stop and resume), shards and the generated file lists.
#include "app/batch/batch_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "app/batch/batch_plan.h"
#include "app/batch/file_lists.h"
#include "app/batch/inputs.h"
#include "app/batch/json_quote.h"
#include "app/job_snapshot.h"
#include "app/reduced_source_cache.h"
#include "app/render_pipeline.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/watermark_settings.h"
#include "tests/pipeline/staged_install.h"

namespace velmora::batch {
namespace {

namespace fs = std::filesystem;
using testing::StagedInstall;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Readable(const std::string& path) { return host::FindModuleForFile(path) != nullptr; }

// A folder of its own for each test, with pictures of several proportions.
class BatchEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        StagedInstall::Folder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "in");
    testing::OpenLikeTheMainWindow("");
    app::GetSourceList()->Clear();
    app::ForgetReducedSource();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes `name` under in/ as a picture of the given size.
  std::string Picture(const std::string& name, int32_t width, int32_t height) {
    const fs::path path = folder_ / "in" / name;
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(testing::WriteQuarters(path.string(), width, height)) << name;
    return path.string();
  }

  std::vector<InputItem> Inputs() {
    std::vector<InputItem> items;
    std::vector<InputProblem> problems;
    AddInput((folder_ / "in").string(), true, items, problems);
    EXPECT_TRUE(problems.empty());
    return items;
  }

  PlanOptions Options() {
    PlanOptions options;
    options.outputFolder = (folder_ / "out").string();
    return options;
  }

  std::vector<BatchItem> Plan(const PlanOptions& options, const PictureSetup& setup = {}) {
    std::vector<BatchItem> plan;
    std::string error;
    EXPECT_TRUE(PlanBatch(
        Inputs(), options, Readable,
        [&](const std::string& path, int32_t* w, int32_t* h) {
          return PredictRenderedSize(path, setup, w, h);
        },
        plan, error))
        << error;
    return plan;
  }

  fs::path folder_;
};

// Every output of a two-worker run has exactly the bytes of a render of that picture
// alone through the main window's path; smart crop gives each picture a rectangle of its
// own proportions, and {w} and {h} name the sizes that were written.
TEST_F(BatchEngine, TwoWorkersWriteTheBytesOfSingleRenders) {
  struct Job {
    const char* name;
    bool smartCrop;
    int32_t turns;
    int32_t styleKind;
  };
  const Job jobs[] = {{"plain", false, 0, imaging::kStyleKindStyles},
                      {"smart", true, 0, imaging::kStyleKindStyles},
                      {"smart-turned", true, 1, imaging::kStyleKindStyles},
                      {"masks", false, 3, imaging::kStyleKindMasks}};
  Picture("wide.jpg", 600, 200);
  Picture("tall.png", 120, 500);
  Picture("square.bmp", 301, 301);
  Picture("sub/small.tga", 40, 30);
  Picture("sub/deeper/photo.jpg", 640, 480);
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.name);
    testing::OpenLikeTheMainWindow("");
    imaging::SetStyleKind(job.styleKind);
    PictureSetup setup;
    setup.smartCrop = job.smartCrop;
    setup.turns = job.turns;
    PlanOptions options = Options();
    options.outputFolder = (folder_ / job.name).string();
    options.naming.nameTemplate = "{name}-{w}x{h}";
    std::vector<BatchItem> plan = Plan(options, setup);
    ASSERT_EQ(plan.size(), 5u);
    const BatchSummary summary = RunBatch(plan, setup, 2, {});
    EXPECT_EQ(summary.done, 5);
    EXPECT_EQ(summary.failed, 0);

    for (const BatchItem& item : plan) {
      ASSERT_EQ(item.status, ItemStatus::kDone) << item.input.path << ": " << item.reason;
      // The name was made before the render from the predicted size.
      EXPECT_NE(item.output.find("-" + std::to_string(item.width) + "x" +
                                 std::to_string(item.height) + ".jpg"),
                std::string::npos)
          << item.output;
      EXPECT_EQ(item.bytes, static_cast<int64_t>(fs::file_size(item.output)));
      // The same job as one opened picture.
      app::SourceList* sources = app::GetSourceList();
      sources->Clear();
      app::ImageSource* source = sources->Add(item.input.path);
      sources->SetCurrentIndex(0);
      source->selected = 1;
      app::RefreshPictureSize(*source);
      if (job.smartCrop) {
        sources->SetCropSelector(app::kCropSmart);
        app::ComputeSmartCrop(*source);
      }
      for (int32_t i = 0; i < job.turns; ++i) sources->TurnSelectedRight();
      app::ForgetReducedSource();
      const fs::path single = folder_ / "single.jpg";
      ASSERT_EQ(app::RenderAndWrite(item.input.path, single.string()), app::RenderStatus::kDone);
      EXPECT_EQ(ReadAll(single), ReadAll(item.output)) << item.input.path;
    }
    // The folder tree is kept below the output folder.
    EXPECT_TRUE(fs::exists(fs::path(options.outputFolder) / "sub" / "deeper"));
  }
}

// The job a run renders is the one it was handed at its start. A two-worker run whose
// records change under it (target, sharpening, style, effects, mask and its prepared
// picture, watermark, metadata choice, resize switch, the writers' settings, as the
// window changes them while a batch runs), with renders and writes of the changed job
// on the changing thread meanwhile (the window's preview and save), writes the bytes of
// the same run made with nothing changing.
TEST_F(BatchEngine, ChangingTheRecordsDuringARunLeavesItsJob) {
  // The run's job: every setting away from its default.
  const auto setJob = [](int32_t styleKind) {
    testing::OpenLikeTheMainWindow("");
    app::GetSourceList()->Clear();
    *app::GetTargetSize() = {200, 150};
    *app::GetSharpenSettings() = {1, 0.3f};
    imaging::SetStyleKind(styleKind);
    imaging::GetStyleSelection()->styleIndex = 1;
    imaging::GetStyleSelection()->effectFlags = imaging::kEffectBevelAndShadow;
    *imaging::GetMaskIndex() = 3;
    imaging::GetMaskSettings()->invert = 1;
    imaging::GetMaskSettings()->turn = 1;
    imaging::GetMaskSettings()->background = imaging::watermark::ColourValue(30, 60, 90);
    imaging::PrepareMask();
    imaging::watermark::GetWatermarkSettings()->watermarkText = "batch";
  };
  // What the window does to the records meanwhile; each round differs from the last.
  const auto change = [](int32_t round) {
    *app::GetTargetSize() = {120 + round % 50, 90 + round % 30};
    *app::GetSizeLockMode() = round % 3;
    *app::GetResizeEnabled() = round % 4 != 0;
    *app::GetSharpenSettings() = {round % 2, 0.05f * static_cast<float>(round % 10)};
    imaging::SetStyleKind(round % 2);
    imaging::GetStyleSelection()->styleIndex = round % 4;
    imaging::GetStyleSelection()->effectFlags =
        round % 2 != 0 ? imaging::kEffectSoftBorderOnly : imaging::kEffectShadowOnly;
    *imaging::GetMaskIndex() = 1 + round % 5;
    imaging::GetMaskSettings()->invert = round % 2;
    imaging::GetMaskSettings()->fill = round % 3 != 0;
    imaging::GetMaskSettings()->background = imaging::watermark::ColourValue(round % 256, 0, 0);
    // The prepared mask the run took is dropped here; the run keeps its own.
    if (round % 3 == 0) {
      imaging::FreePreparedMask();
    } else {
      imaging::PrepareMask();
    }
    imaging::watermark::GetWatermarkSettings()->watermarkText = "round " + std::to_string(round);
    imaging::watermark::GetWatermarkSettings()->textAnchor = round % imaging::watermark::kAnchorCount;
    app::GetOutputFormatSettings()->keepMetadata = round % 3;
    host::SetJpegQuality(10 + round % 80);
    host::SetPngSettings(1 + round % 3, round % 2, 1);
  };
  const host::WriterSettings writers = host::HandedWriterSettings();

  std::vector<std::string> inputs;
  for (int32_t i = 0; i < 8; ++i) {
    inputs.push_back(Picture("p" + std::to_string(i) + (i % 2 == 0 ? ".jpg" : ".png"),
                             300 + 37 * i, 420 - 29 * i));
  }
  PictureSetup setup;
  setup.smartCrop = true;
  setup.turns = 1;
  const int32_t kinds[] = {imaging::kStyleKindStyles, imaging::kStyleKindMasks};
  for (const int32_t kind : kinds) {
    SCOPED_TRACE(kind == imaging::kStyleKindStyles ? "styles" : "masks");
    setJob(kind);
    PlanOptions quietOptions = Options();
    quietOptions.outputFolder = (folder_ / ("quiet" + std::to_string(kind))).string();
    std::vector<BatchItem> quiet = Plan(quietOptions, setup);
    ASSERT_EQ(quiet.size(), inputs.size());
    ASSERT_EQ(RunBatch(quiet, setup, 2, {}).done, static_cast<int64_t>(inputs.size()));

    setJob(kind);
    PlanOptions busyOptions = Options();
    busyOptions.outputFolder = (folder_ / ("busy" + std::to_string(kind))).string();
    std::vector<BatchItem> busy = Plan(busyOptions, setup);
    ASSERT_EQ(busy.size(), inputs.size());
    const app::JobSnapshot job = app::TakeJobSnapshot();

    // The first picture to finish holds its worker until the records have changed, so
    // that most of the run renders after the change.
    std::mutex lock;
    std::condition_variable signal;
    bool firstFinished = false, changed = false;
    std::atomic<bool> ended{false};
    RunHooks hooks;
    hooks.progress = [&](const BatchItem&, int64_t finished, int64_t) {
      if (finished != 1) return;
      std::unique_lock<std::mutex> hold(lock);
      firstFinished = true;
      signal.notify_all();
      signal.wait(hold, [&] { return changed; });
    };
    BatchSummary summary;
    std::thread run([&] {
      summary = RunBatch(job, busy, setup, 2, hooks);
      ended = true;
    });
    {
      std::unique_lock<std::mutex> hold(lock);
      signal.wait(hold, [&] { return firstFinished; });
    }
    int32_t round = 0;
    do {
      change(++round);
      // The window renders its own picture with the changed job meanwhile.
      std::unique_ptr<app::ImageSource> shown = app::MakeImageSource(inputs[round % 8]);
      app::RefreshPictureSize(*shown);
      app::RenderStatus status;
      testing::Picture preview(
          app::RenderSource(app::TakeJobSnapshot(), *shown, shown->path, &status));
      const fs::path saved = folder_ / ("saved" + std::to_string(round % 2) + ".jpg");
      if (preview) {
        EXPECT_EQ(host::WriteImage(saved.string(), preview.get()), 0);
      }
      if (round == 1) {
        std::lock_guard<std::mutex> hold(lock);
        changed = true;
        signal.notify_all();
      }
    } while (!ended);
    run.join();
    host::HandOverWriterSettings(writers);
    EXPECT_GT(round, 1);
    EXPECT_EQ(summary.done, static_cast<int64_t>(inputs.size()));
    for (size_t i = 0; i < busy.size(); ++i) {
      ASSERT_EQ(busy[i].status, ItemStatus::kDone) << busy[i].input.path << ": " << busy[i].reason;
      EXPECT_EQ(busy[i].width, quiet[i].width) << busy[i].input.path;
      EXPECT_EQ(busy[i].height, quiet[i].height) << busy[i].input.path;
      EXPECT_EQ(ReadAll(busy[i].output), ReadAll(quiet[i].output)) << busy[i].input.path;
    }
  }
}

// Names are decided for the whole batch first: two inputs becoming one output is an
// error before anything is written, and each collision is named.
TEST_F(BatchEngine, CollisionsAreRefusedBeforeWriting) {
  Picture("a.jpg", 40, 30);
  Picture("a.png", 40, 30);
  Picture("b.bmp", 40, 30);
  Picture("sub/b.jpg", 40, 30);  // another folder: no collision
  std::vector<BatchItem> plan;
  std::string error;
  EXPECT_FALSE(PlanBatch(Inputs(), Options(), Readable, nullptr, plan, error));
  EXPECT_NE(error.find("1 name collision"), std::string::npos) << error;
  EXPECT_NE(error.find("a.jpg and "), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(folder_ / "out"));

  // Upper case makes one name of two spellings.
  fs::remove(folder_ / "in" / "a.png");
  Picture("B.gif", 40, 30);
  PlanOptions options = Options();
  EXPECT_TRUE(PlanBatch(Inputs(), options, Readable, nullptr, plan, error)) << error;
  options.naming.letterCase = NameCase::kUpper;
  EXPECT_FALSE(PlanBatch(Inputs(), options, Readable, nullptr, plan, error));
  // Natural order knows no case: b.bmp comes first.
  EXPECT_NE(error.find("b.bmp and "), std::string::npos) << error;
  EXPECT_NE(error.find("B.gif both become"), std::string::npos) << error;
}

// Files no module reads are skipped and counted, and the counter counts pictures only.
TEST_F(BatchEngine, UnreadableTypesAreSkippedAndTheCounterCountsPictures) {
  Picture("1.jpg", 40, 30);
  std::ofstream(folder_ / "in" / "2 notes.txt") << "not a picture";
  Picture("3.png", 40, 30);
  PlanOptions options = Options();
  options.naming.nameTemplate = "pic{n:3}";
  options.naming.counterStart = 10;
  options.naming.counterStep = 5;
  std::vector<BatchItem> plan = Plan(options);
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].output, (folder_ / "out" / "pic010.jpg").string());
  EXPECT_EQ(plan[1].status, ItemStatus::kSkipped);
  EXPECT_EQ(plan[1].reason, "no module reads files of this type");
  EXPECT_EQ(plan[2].output, (folder_ / "out" / "pic015.jpg").string());
  const BatchSummary summary = RunBatch(plan, {}, 2, {});
  EXPECT_EQ(summary.done, 2);
  EXPECT_EQ(summary.skipped, 1);
}

// An existing output is skipped, replaced or kept beside a new name; an input file is
// never replaced, whatever the policy, even when the output folder is the input folder.
TEST_F(BatchEngine, ExistingFilesFollowThePolicyAndInputsAreNeverOverwritten) {
  const std::string input = Picture("photo.jpg", 64, 48);
  Picture("other.png", 64, 48);
  const std::string original = ReadAll(input);
  fs::create_directories(folder_ / "in");
  std::ofstream(folder_ / "in" / "other.jpg") << "an older thumbnail";

  struct Case {
    ExistingPolicy policy;
    ItemStatus photo;  // photo.jpg would become photo.jpg: the input itself
    ItemStatus other;  // other.png would become other.jpg, which exists
    const char* photoOutput;
    const char* otherOutput;
  };
  const Case cases[] = {
      {ExistingPolicy::kSkip, ItemStatus::kSkipped, ItemStatus::kSkipped, "photo.jpg", "other.jpg"},
      {ExistingPolicy::kOverwrite, ItemStatus::kFailed, ItemStatus::kDone, "photo.jpg",
       "other.jpg"},
      {ExistingPolicy::kRename, ItemStatus::kDone, ItemStatus::kDone, "photo_2.jpg", "other_2.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.policy));
    std::ofstream(folder_ / "in" / "other.jpg") << "an older thumbnail";
    fs::remove(folder_ / "in" / "photo_2.jpg");
    fs::remove(folder_ / "in" / "other_2.jpg");
    std::vector<InputItem> inputs = {{input, "photo.jpg", ""},
                                     {(folder_ / "in" / "other.png").string(), "other.png", ""}};
    PlanOptions options = Options();
    options.outputFolder = (folder_ / "in").string();
    options.ifExists = c.policy;
    std::vector<BatchItem> plan;
    std::string error;
    ASSERT_TRUE(PlanBatch(inputs, options, Readable, nullptr, plan, error)) << error;
    RunBatch(plan, {}, 2, {});
    EXPECT_EQ(plan[0].status, c.photo) << plan[0].reason;
    EXPECT_EQ(plan[1].status, c.other) << plan[1].reason;
    EXPECT_EQ(fs::path(plan[0].output).filename(), c.photoOutput);
    EXPECT_EQ(fs::path(plan[1].output).filename(), c.otherOutput);
    EXPECT_EQ(ReadAll(input), original);
    const bool replaced = c.policy == ExistingPolicy::kOverwrite;
    EXPECT_EQ(ReadAll(folder_ / "in" / "other.jpg") == "an older thumbnail", !replaced);
  }
}

// A file that fails in the middle is reported with its reason and the rest go on.
TEST_F(BatchEngine, AFailingFileInTheMiddleDoesNotStopTheBatch) {
  Picture("1.jpg", 64, 48);
  std::ofstream(folder_ / "in" / "2.jpg", std::ios::binary) << "\xFF\xD8\xFF not really";
  Picture("3.jpg", 64, 48);
  fs::create_directories(folder_ / "in" / "4.png");  // a folder named like a picture: skipped
  Picture("5.png", 64, 48);
  fs::create_directories(folder_ / "out");
  // An output the writer cannot replace: a folder in its place.
  fs::create_directories(folder_ / "out" / "5.jpg");
  PlanOptions options = Options();
  options.ifExists = ExistingPolicy::kOverwrite;
  std::vector<BatchItem> plan = Plan(options);
  ASSERT_EQ(plan.size(), 4u);
  std::vector<std::string> reported;
  RunHooks hooks;
  hooks.progress = [&](const BatchItem& item, int64_t finished, int64_t total) {
    EXPECT_EQ(total, 3);
    EXPECT_LE(finished, total);
    reported.push_back(fs::path(item.input.path).filename().string());
  };
  const BatchSummary summary = RunBatch(plan, {}, 2, hooks);
  EXPECT_EQ(summary.done, 2);
  EXPECT_EQ(summary.failed, 2);
  EXPECT_EQ(reported.size(), 3u);
  EXPECT_EQ(plan[1].status, ItemStatus::kFailed);
  EXPECT_NE(plan[1].reason.find("cannot read the file"), std::string::npos) << plan[1].reason;
  EXPECT_EQ(plan[3].status, ItemStatus::kFailed);
  EXPECT_NE(plan[3].reason.find("folder is in the way"), std::string::npos) << plan[3].reason;
  EXPECT_TRUE(fs::exists(folder_ / "out" / "1.jpg"));
  EXPECT_TRUE(fs::exists(folder_ / "out" / "3.jpg"));
  EXPECT_FALSE(fs::exists(folder_ / "out" / "2.jpg"));
}

// A stopped batch leaves whole files only; run again with the skip policy, it does the
// rest and nothing twice.
TEST_F(BatchEngine, StopAndResumeWithTheSkipPolicy) {
  for (int i = 0; i < 8; ++i) Picture("p" + std::to_string(i) + ".jpg", 80 + i, 60);
  PlanOptions options = Options();
  options.ifExists = ExistingPolicy::kSkip;
  std::vector<BatchItem> plan = Plan(options);
  std::atomic<bool> stop{false};
  RunHooks hooks;
  hooks.progress = [&](const BatchItem&, int64_t finished, int64_t) {
    if (finished == 3) stop = true;
  };
  BatchSummary first = RunBatch(plan, {}, 2, hooks, &stop);
  EXPECT_TRUE(first.stopped);
  EXPECT_GE(first.done, 3);
  EXPECT_LT(first.done, 8);
  EXPECT_EQ(first.done + first.skipped, 8);
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(folder_ / "out")) {
    written.insert(entry.path().filename().string());
  }
  EXPECT_EQ(static_cast<int64_t>(written.size()), first.done);  // no temporary files
  for (const BatchItem& item : plan) {
    if (item.status == ItemStatus::kSkipped) {
      EXPECT_EQ(item.reason, "the batch was stopped before it");
    }
  }

  std::vector<BatchItem> again = Plan(options);
  const BatchSummary second = RunBatch(again, {}, 2, {});
  EXPECT_EQ(second.done, 8 - first.done);
  EXPECT_EQ(second.skipped, first.done);
  EXPECT_FALSE(second.stopped);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "out"), fs::directory_iterator()), 8);
}

// Shards are disjoint and together hold the collection; each keeps the names and counter
// values of the whole run.
TEST_F(BatchEngine, ShardsAreDisjointAndComplete) {
  for (int i = 0; i < 40; ++i)
    Picture("d" + std::to_string(i % 3) + "/" + std::to_string(i) + ".bmp", 8, 8);
  PlanOptions options = Options();
  options.naming.nameTemplate = "{n:2}-{name}";
  const std::vector<BatchItem> whole = Plan(options);
  std::vector<std::string> together;
  for (int32_t k = 1; k <= 4; ++k) {
    options.shardIndex = k;
    options.shardCount = 4;
    const std::vector<BatchItem> shard = Plan(options);
    EXPECT_GT(shard.size(), 0u);
    EXPECT_LT(shard.size(), whole.size());
    for (const BatchItem& item : shard) {
      together.push_back(item.output);
      EXPECT_EQ(item.output, whole[static_cast<size_t>(item.index)].output);
    }
  }
  std::sort(together.begin(), together.end());
  std::vector<std::string> all;
  for (const BatchItem& item : whole) all.push_back(item.output);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(together, all);
}

// The three lists, written whole, and what the manifests hold for each kind of outcome.
TEST_F(BatchEngine, FileListsHoldEveryRecord) {
  Picture("a, \"quoted\".jpg", 64, 48);
  std::ofstream(folder_ / "in" / "b.txt") << "text";
  std::ofstream(folder_ / "in" / "c.png") << "broken";
  PlanOptions options = Options();
  std::vector<BatchItem> plan = Plan(options);
  RunBatch(plan, {}, 2, {});
  std::string error;
  ASSERT_TRUE(WriteFileLists(options.outputFolder, plan, {}, "", error)) << error;

  const std::string csv = ReadAll(folder_ / "out" / "manifest.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "index,source,output,width,height,bytes,status,reason");
  const std::string size = std::to_string(plan[0].width) + "," + std::to_string(plan[0].height);
  EXPECT_GT(plan[0].width, 0);
  EXPECT_NE(csv.find(",\"a, \"\"quoted\"\".jpg\"," + size + ","), std::string::npos) << csv;
  EXPECT_NE(csv.find(",done,\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",skipped,no module reads files of this type\n"), std::string::npos);
  EXPECT_NE(csv.find(",failed,cannot read the file"), std::string::npos) << csv;

  std::vector<BatchItem> back;
  ASSERT_TRUE(ReadManifestJson((folder_ / "out" / "manifest.json").string(), options.outputFolder,
                               back, error))
      << error;
  ASSERT_EQ(back.size(), plan.size());
  for (size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(back[i].input.path, plan[i].input.path);
    EXPECT_EQ(back[i].output, plan[i].output);
    EXPECT_EQ(back[i].status, plan[i].status);
    EXPECT_EQ(back[i].reason, plan[i].reason);
    EXPECT_EQ(back[i].bytes, plan[i].bytes);
    EXPECT_EQ(back[i].width, plan[i].width);
  }

  const std::string html = ReadAll(folder_ / "out" / "index.html");
  EXPECT_NE(
      html.find("<img src=\"a%2C%20%22quoted%22.jpg\" width=\"" + std::to_string(plan[0].width) +
                "\" height=\"" + std::to_string(plan[0].height) + "\""),
      std::string::npos)
      << html;
  EXPECT_NE(html.find("href=\"file://"), std::string::npos);
  EXPECT_NE(html.find("<h2>Failed</h2>"), std::string::npos);

  // Only the chosen kinds; nothing half-written beside them.
  fs::remove_all(folder_ / "lists");
  fs::create_directories(folder_ / "lists");
  ListKinds kinds;
  ASSERT_TRUE(ParseListKinds("json", kinds, error));
  ASSERT_TRUE(WriteFileLists((folder_ / "lists").string(), plan, kinds, "-2-of-3", error));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "lists"), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::exists(folder_ / "lists" / "manifest-2-of-3.json"));
  EXPECT_FALSE(ParseListKinds("html,pdf", kinds, error));
  // A folder that cannot take the lists says so.
  EXPECT_FALSE(WriteFileLists((folder_ / "missing").string(), plan, {}, "", error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

// Names are bytes; JSON text is Unicode: well-formed UTF-8 passes, a stray byte is
// written as the character of its number, and control characters are escaped.
TEST(BatchJson, QuotedText) {
  EXPECT_EQ(JsonQuote("a\"b\\c\x01"), "\"a\\\"b\\\\c\\u0001\"");
  EXPECT_EQ(JsonQuote("\xC3\xA9\xE9\n"), "\"\xC3\xA9\\u00e9\\n\"");
}

}  // namespace
}  // namespace velmora::batch

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
