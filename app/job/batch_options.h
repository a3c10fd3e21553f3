// The options of `velmora-cli batch` beyond those of render (inputs, output folder,
// naming, the existing-file policy, workers, file lists, shards), with job files
// expanded in their place. The desktop program reads job files through the same code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/batch/batch_plan.h"
#include "app/batch/file_lists.h"
#include "app/contact_sheet.h"
#include "app/job/option_table.h"
#include "app/job/render_options.h"

namespace velmora::job {

enum class ProgressMode { kBar, kJson, kNone };

struct BatchArguments {
  std::vector<std::string> inputs;
  std::vector<std::string> lists;  // --from
  bool recursive = false;
  batch::PlanOptions plan;
  int32_t jobs = 0;
  batch::ListKinds kinds;
  bool dryRun = false;
  bool quiet = false;
  ProgressMode progress = ProgressMode::kBar;
  std::string merge;
  std::string saveJob;
  std::vector<std::string> renderArguments;
  RenderOptions render;
  // --sheet: a contact sheet of each video instead of its rendered frame.
  bool sheet = false;
  app::SheetSettings sheetSettings;
  bool help = false;
};

// One batch option's value laid onto `out`; empty when it is fine, else the problem.
std::string ParseBatchOption(const std::string& name, const std::string& value,
                             BatchArguments& out);

// Expands "--job FILE", then parses the batch's own options into `out`, keeps the render
// options in out.renderArguments and the rest in out.inputs. False with `error` on a
// usage error.
bool ReadBatchOptions(const std::vector<std::string>& args, BatchArguments& out, CommandLine& line,
                      std::string& error);

}  // namespace velmora::job
