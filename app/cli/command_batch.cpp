// batch INPUT... -o FOLDER [options]: many pictures through one job into a folder, with
// renaming rules, an existing-file policy, several workers, generated file lists and
// shards of a collection for many machines.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/batch/batch_engine.h"
#include "app/batch/batch_plan.h"
#include "app/batch/duration_text.h"
#include "app/batch/file_lists.h"
#include "app/batch/inputs.h"
#include "app/batch/json_quote.h"
#include "app/batch/naming.h"
#include "app/cli/command.h"
#include "app/cli/file_diagnosis.h"
#include "app/cli/picture_io.h"
#include "app/job/arguments.h"
#include "app/job/batch_options.h"
#include "app/job/job_file.h"
#include "app/job/option_table.h"
#include "app/job/output_formats.h"
#include "app/job/render_job.h"
#include "app/job/render_options.h"
#include "app/metadata/picture_metadata.h"
#include "app/render_pipeline.h"
#include "app/startup.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/styles/style_settings.h"

namespace velmora::cli {
namespace {

constexpr const char* kUsage = "batch INPUT... -o FOLDER [options]";

// False with `error` on a usage error.
bool ParseBatchArguments(const std::vector<std::string>& args, BatchArguments& out,
                         CommandLine& line, std::string& error) {
  if (!ReadBatchOptions(args, out, line, error)) return false;
  if (out.help) return true;
  // Saving a job or merging shard lists needs neither inputs nor an output folder, so those runs
  // return before the checks below.
  if (!out.merge.empty() || !out.saveJob.empty()) return true;
  if (out.inputs.empty() && out.lists.empty()) {
    error = "batch needs inputs: files, folders or --from LIST";
    return false;
  }
  if (out.plan.outputFolder.empty()) {
    error = "batch needs an output folder (-o FOLDER)";
    return false;
  }
  // Contact sheet options given without --sheet are rejected rather than silently ignored.
  if (!out.sheet) {
    for (const std::string& option : line.options) {
      if (option == "--grid" || option == "--width" || option == "--timestamps" ||
          option == "--header") {
        error = option + " applies to contact sheets: give --sheet with it";
        return false;
      }
    }
  }
  // The render options are checked by parsing them as one render command, with a placeholder
  // output that has the plan's extension and a placeholder input after --. The parse fills
  // out.render, which the workers use.
  std::vector<std::string> probe = out.renderArguments;
  probe.insert(probe.end(), {"-o", "batch." + out.plan.extension, "--", "batch-input"});
  return ParseRenderOptions(probe, out.render, error);
}

// Set by the signal handler and polled by RunBatch through the pointer passed to it; Run clears it
// before each run.
std::atomic<bool> stopRequested{false};

void OnStopSignal(int) { stopRequested = true; }

// Ctrl+C and SIGTERM finish the pictures under way and stop; a second one ends at once.
void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND puts back the default action after the first signal, so a second Ctrl+C or
  // SIGTERM ends the process instead of only setting the flag again.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// One JSON object per finished item, ending in a newline so a reader can parse the output line by
// line; strings go through JsonQuote.
std::string ProgressLine(const batch::BatchItem& item, int64_t finished, int64_t total) {
  return "{\"finished\": " + std::to_string(finished) + ", \"total\": " + std::to_string(total) +
         ", \"index\": " + std::to_string(item.index) +
         ", \"source\": " + batch::JsonQuote(item.input.path) +
         ", \"output\": " + batch::JsonQuote(item.output) +
         ", \"width\": " + std::to_string(item.width) +
         ", \"height\": " + std::to_string(item.height) +
         ", \"bytes\": " + std::to_string(item.bytes) + ", \"status\": \"" +
         batch::StatusName(item.status) + "\", \"reason\": " + batch::JsonQuote(item.reason) +
         "}\n";
}

// Help, --save-job and --merge return before StartUp. After that, the job settings are applied and
// one snapshot is taken before planning, because both the size predictions and every worker use
// that snapshot.
int Run(const std::vector<std::string>& args) {
  BatchArguments arguments;
  CommandLine line;
  std::string error;
  if (!ParseBatchArguments(args, arguments, line, error)) return UsageError(error);
  if (arguments.help) {
    std::cout << "Usage: velmora-cli " << kUsage << "\n"
              << "Renders every picture of the inputs (files, folders, lists) with one job\n"
                 "into FOLDER, named by --name, several at once, and writes index.html,\n"
                 "manifest.csv and manifest.json there. With --sheet, each video becomes a\n"
                 "contact sheet (as velmora-cli sheet makes) and other files are rendered.\n"
              << OptionsHelp(kForBatch);
    return 0;
  }
  if (!arguments.saveJob.empty()) {
    if (!WriteJobFile(arguments.saveJob, JobFromOptions(line.options), error)) {
      PrintError(error);
      return 1;
    }
    return 0;
  }
  if (!arguments.merge.empty()) {
    if (!batch::MergeShardLists(arguments.merge, arguments.kinds, error)) {
      PrintError(error);
      return 1;
    }
    return 0;
  }

  app::StartUp();
  const RenderOptions& render = arguments.render;
  if (std::string error; !ApplyJobSettings(render, error)) {
    PrintError(error);
    return 1;
  }
  if (!CheckNamedFiles(render)) return 1;
  batch::PictureSetup setup = PictureSetupFor(render);
  // With --sheet, the sheet settings travel inside the setup that every worker receives.
  if (arguments.sheet) setup.sheet = arguments.sheetSettings;
  // One job for the plan's sizes and every worker.
  app::JobSnapshot job = app::TakeJobSnapshot();

  std::vector<batch::InputItem> inputs;
  std::vector<batch::InputProblem> problems;
  for (const std::string& input : arguments.inputs) {
    batch::AddInput(input, arguments.recursive, inputs, problems);
  }
  for (const std::string& list : arguments.lists) {
    // A list named - is read from standard input.
    if (list == "-") {
      batch::AddListedInputs(std::cin, arguments.recursive, inputs, problems);
      continue;
    }
    std::ifstream in(list);
    if (!in) {
      PrintError(list + ": cannot read the list: " + DescribeUnreadable(list));
      return 1;
    }
    batch::AddListedInputs(in, arguments.recursive, inputs, problems);
  }

  std::vector<batch::BatchItem> plan;
  // A path counts as readable when some loaded module claims it. Sizes are predicted with the same
  // job snapshot and setup the workers render with.
  const auto readable = [](const std::string& path) {
    return host::FindModuleForFile(path) != nullptr;
  };
  const auto size = [&](const std::string& path, int32_t* width, int32_t* height) {
    return batch::PredictRenderedSize(job, path, setup, width, height);
  };
  if (!batch::PlanBatch(inputs, arguments.plan, readable, size, plan, error)) {
    PrintError(error);
    return 1;
  }
  // Inputs that name nothing are failures of this run (of the first shard only, so
  // that merged lists hold each once).
  if (arguments.plan.shardIndex == 1) {
    for (const batch::InputProblem& problem : problems) {
      batch::BatchItem item;
      // Problem items are numbered after all inputs: with 10 inputs, the third problem gets index
      // 12. The pointer difference is the problem's position in problems.
      item.index = static_cast<int64_t>(inputs.size() + (&problem - problems.data()));
      item.input.path = problem.path;
      item.status = batch::ItemStatus::kFailed;
      item.reason = problem.reason;
      plan.push_back(item);
    }
  }

  // A dry run only prints the plan, pending items with their output name and others with status
  // and reason. It returns before the output folder is made or anything is written.
  if (arguments.dryRun) {
    for (const batch::BatchItem& item : plan) {
      if (item.status == batch::ItemStatus::kPending) {
        std::cout << item.input.path << " -> " << item.output << '\n';
      } else {
        std::cout << item.input.path << ": " << batch::StatusName(item.status) << " ("
                  << item.reason << ")\n";
      }
    }
    return 0;
  }

  struct stat facts {};
  // Creates the folder one prefix at a time: for "out/a/b" it tries "out", then "out/a", then
  // "out/a/b". Searching from at + 1 means a leading / never yields an empty prefix. mkdir
  // failures are ignored here because the stat below decides.
  if (stat(arguments.plan.outputFolder.c_str(), &facts) != 0) {
    std::string folder;
    for (size_t at = 0; at != std::string::npos;) {
      at = arguments.plan.outputFolder.find('/', at + 1);
      folder = arguments.plan.outputFolder.substr(0, at);
      if (!folder.empty()) mkdir(folder.c_str(), 0777);
    }
  }
  if (stat(arguments.plan.outputFolder.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode)) {
    // The reason is taken for a file inside the folder ("FOLDER/x"), so it describes writing
    // there.
    PrintError(arguments.plan.outputFolder + ": cannot make the output folder: " +
               DescribeUnwritable(arguments.plan.outputFolder + "/x"));
    return 1;
  }

  // Each picture that keeps its alpha is written with it (see beforeWrite below).
  const std::string& extension = arguments.plan.extension;
  const OutputFormat& written = *FindOutputFormat(extension);
  job.writers = host::HandedWriterSettings();
  // Only a note: the run goes on and writes the pictures without metadata.
  if (render.format.keepMetadata != 0 && !written.carriesMetadata) {
    PrintError("note: --keep-metadata: " + extension +
               " pictures carry no metadata; written without it");
  }

  // Libraries that print their reasons on standard output print them on standard error
  // while the workers run; standard output keeps the progress lines.
  std::fflush(stdout);
  // Saves standard output as results, then points descriptor 1 at standard error. Library output
  // during the run therefore lands on stderr, while JSON progress goes to the saved descriptor
  // through resultStream. The fflush before this sends any buffered text to the real standard
  // output.
  const int results = dup(STDOUT_FILENO);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  FILE* resultStream = results >= 0 ? fdopen(results, "w") : nullptr;

  // The bar is drawn only when standard error is a terminal; --quiet turns off both the bar and
  // the JSON lines.
  const bool bar =
      arguments.progress == ProgressMode::kBar && !arguments.quiet && isatty(STDERR_FILENO) != 0;
  const bool json = arguments.progress == ProgressMode::kJson && !arguments.quiet;
  const auto started = std::chrono::steady_clock::now();
  batch::RunHooks hooks;
  hooks.whyUnreadable = DescribeUnreadable;
  hooks.whyUnwritable = DescribeUnwritable;
  // A transparent picture lies on --background or white where the format is opaque, as
  // in render; each worker flattens its own picture.
  const uint32_t under = render.background && *render.background != imaging::kTransparentBackground
                             ? MakePixel(*render.background & 0xFF, *render.background >> 8 & 0xFF,
                                         *render.background >> 16 & 0xFF)
                             : app::kPlainBackgroundPixel;
  const bool pngAlpha = !render.format.pngColoursGiven || render.format.pngColourMode == 3;
  // Captures job by reference, so it is only valid during this Run call. It also captures under,
  // the pixel built from bytes 0, 1 and 2 of --background in that order, or
  // app::kPlainBackgroundPixel when there is no background or it is transparent.
  hooks.beforeWrite = [&job, under, pngAlpha, dotted = "." + extension](
                          const batch::BatchItem&, const app::ImageSource* source,
                          DibImage* picture) {
    return app::FitAlphaToOutput(
        picture, source != nullptr && app::ResultCarriesAlpha(job, *source, picture), dotted,
        pngAlpha, under);
  };
  // Failures always go to standard error. With the bar on, its line is cleared first so the
  // message starts at the left edge.
  hooks.progress = [&](const batch::BatchItem& item, int64_t finished, int64_t total) {
    if (item.status == batch::ItemStatus::kFailed) {
      if (bar) std::cerr << "\r\033[K";
      PrintError(item.input.path + ": " + item.reason);
    }
    if (json && resultStream != nullptr) {
      std::fputs(ProgressLine(item, finished, total).c_str(), resultStream);
      std::fflush(resultStream);
    }
    if (bar) {
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      const double rate = seconds > 0 ? static_cast<double>(finished) / seconds : 0;
      constexpr int kWidth = 24;
      // Example: 30 of 120 finished fills 24 * 30 / 120 = 6 cells. The max with 1 keeps an empty
      // plan from dividing by zero.
      const int filled = static_cast<int>(kWidth * finished / std::max<int64_t>(total, 1));
      std::cerr << "\r" << finished << "/" << total << " [" << std::string(filled, '#')
                << std::string(kWidth - filled, '.') << "] ";
      char figures[64];
      std::snprintf(figures, sizeof figures, "%.1f/s", rate);
      std::cerr << figures;
      // The time left is the items remaining divided by the average rate so far: 90 left at 3.0/s
      // shows 30 seconds.
      if (rate > 0 && finished < total) {
        std::cerr << "  " << batch::DurationText(static_cast<double>(total - finished) / rate)
                  << " left";
      }
      // \033[K erases what a longer previous line left to the right.
      std::cerr << "\033[K" << std::flush;
    }
  };

  // The flag is cleared before the handlers go in, so a stop from an earlier run in this process
  // cannot carry over.
  stopRequested = false;
  CatchStopSignals();
  const batch::BatchSummary summary =
      batch::RunBatch(job, plan, setup, arguments.jobs, hooks, &stopRequested);
  // Default handling comes back after the run, so a signal from here on ends the process at once.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  if (bar) std::cerr << "\n";
  // Closing resultStream flushes it and closes the duplicate of the original standard output.
  if (resultStream != nullptr) std::fclose(resultStream);

  // The lists describe what is there now, also after a stop.
  const std::string suffix =
      batch::ShardSuffix(arguments.plan.shardIndex, arguments.plan.shardCount);
  // The shard suffix gives each shard's lists their own names, so a later --merge can combine
  // them.
  bool listsWritten =
      batch::WriteFileLists(arguments.plan.outputFolder, plan, arguments.kinds, suffix, error);
  if (!listsWritten) PrintError(error);
  if (!arguments.quiet) {
    std::cerr << "velmora-cli: " << summary.done << " done, " << summary.skipped << " skipped, "
              << summary.failed << " failed"
              << (summary.stopped ? "; stopped (run again with --if-exists skip to finish)" : "")
              << '\n';
  }
  // 130 is 128 plus SIGINT's number 2, the usual status for an interrupted process; it takes
  // precedence over failures.
  if (summary.stopped) return 130;
  // Otherwise the status is 1 when any item failed or the lists could not be written.
  return summary.failed > 0 || !listsWritten ? 1 : 0;
}

const CommandRegistration registration(
    {"batch", kUsage,
     "render many pictures with one job into a folder, with names, file lists and shards", &Run});

}  // namespace
}  // namespace velmora::cli
