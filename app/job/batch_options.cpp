#include "app/job/batch_options.h"

#include "app/batch/naming.h"
#include "app/job/arguments.h"
#include "app/job/output_formats.h"
#include "app/job/render_job.h"
#include "app/job/sheet_options.h"

namespace velmora::job {

std::string ParseBatchOption(const std::string& name, const std::string& value,
                             BatchArguments& out) {
  if (name == "--output") {
    out.plan.outputFolder = value;
  } else if (name == "--recursive") {
    out.recursive = true;
  } else if (name == "--from") {
    out.lists.push_back(value);
  } else if (name == "--name") {
    std::string error;
    if (!batch::CheckNameTemplate(value, error)) return "--name: " + error;
    out.plan.naming.nameTemplate = value;
  } else if (name == "--counter-start" || name == "--counter-step") {
    const auto number = ParseInteger(value, -1000000000, 1000000000);
    if (!number) return name + " takes a whole number";
    (name == "--counter-start" ? out.plan.naming.counterStart : out.plan.naming.counterStep) =
        *number;
  } else if (name == "--case") {
    if (value == "lower")
      out.plan.naming.letterCase = batch::NameCase::kLower;
    else if (value == "upper")
      out.plan.naming.letterCase = batch::NameCase::kUpper;
    else
      return "--case takes lower or upper";
  } else if (name == "--spaces") {
    if (value.find('/') != std::string::npos) return "--spaces may not hold a /";
    out.plan.naming.spaces = value;
  } else if (name == "--if-exists") {
    if (value == "skip")
      out.plan.ifExists = batch::ExistingPolicy::kSkip;
    else if (value == "overwrite")
      out.plan.ifExists = batch::ExistingPolicy::kOverwrite;
    else if (value == "rename")
      out.plan.ifExists = batch::ExistingPolicy::kRename;
    else
      return "--if-exists takes skip, overwrite or rename";
  } else if (name == "--jobs") {
    const auto jobs = ParseInteger(value, 1, 256);
    if (!jobs) return "--jobs takes 1 to 256";
    out.jobs = *jobs;
  } else if (name == "--list") {
    std::string error;
    if (!batch::ParseListKinds(value, out.kinds, error)) return error;
  } else if (name == "--shard") {
    const size_t slash = value.find('/');
    const auto k = slash == std::string::npos ? std::nullopt
                                              : ParseInteger(value.substr(0, slash), 1, 1000000);
    const auto n = slash == std::string::npos ? std::nullopt
                                              : ParseInteger(value.substr(slash + 1), 1, 1000000);
    if (!k || !n || *k > *n) return "--shard takes K/N with 1 <= K <= N";
    out.plan.shardIndex = *k;
    out.plan.shardCount = *n;
  } else if (name == "--merge") {
    out.merge = value;
  } else if (name == "--save-job") {
    out.saveJob = value;
  } else if (name == "--dry-run") {
    out.dryRun = true;
  } else if (name == "--quiet") {
    out.quiet = true;
  } else if (name == "--progress") {
    if (value == "bar")
      out.progress = ProgressMode::kBar;
    else if (value == "json")
      out.progress = ProgressMode::kJson;
    else if (value == "none")
      out.progress = ProgressMode::kNone;
    else
      return "--progress takes bar, json or none";
  } else if (name == "--sheet") {
    out.sheet = true;
  } else if (name == "--grid" || name == "--width" || name == "--timestamps" ||
             name == "--header") {
    const std::vector<std::string> option = {name, value};
    size_t at = 0;
    std::string error;
    if (ParseSheetOption(option, at, out.sheetSettings, error) == OptionResult::kError) {
      return error;
    }
  } else if (name == "--format") {
    const OutputFormat* format = FindOutputFormat(value);
    if (format == nullptr) return "--format takes jpg, png, gif, bmp, tga, webp or avif";
    out.plan.extension = format->name;
  }
  return "";
}

namespace {

// Options of the batch that render does not take (the contact sheet's among them).
bool IsBatchOnlyOption(const std::string& name) {
  for (const OptionSpec& spec : OptionTable()) {
    if ((spec.commands & kForBatch) != 0 && (spec.commands & kForRender) == 0 &&
        name == spec.name) {
      return true;
    }
  }
  return false;
}

bool TakesValue(const std::string& name) {
  for (const OptionSpec& spec : OptionTable()) {
    if ((spec.commands & kForBatch) != 0 && name == spec.name) {
      return spec.value == ValueKind::kRequired;
    }
  }
  return false;
}

}  // namespace

bool ReadBatchOptions(const std::vector<std::string>& args, BatchArguments& out, CommandLine& line,
                      std::string& error) {
  std::vector<std::string> expanded;
  const BatchOptionCheck check = [](const std::string& name, const std::string& value) {
    BatchArguments scratch;
    return ParseBatchOption(name, value, scratch);
  };
  if (!ExpandJobFiles(args, kForBatch, check, expanded, error)) return false;
  if (!ReadCommandLine(expanded, kForBatch, line, error)) return false;
  if (line.help) {
    out.help = true;
    return true;
  }
  for (size_t i = 0; i < line.options.size(); ++i) {
    const std::string& name = line.options[i];
    if (!IsBatchOnlyOption(name)) {
      out.renderArguments.push_back(name);
      if (TakesValue(name)) out.renderArguments.push_back(line.options[++i]);
      continue;
    }
    const std::string value = TakesValue(name) ? line.options[++i] : "";
    error = ParseBatchOption(name, value, out);
    if (!error.empty()) return false;
  }
  // --format names the pictures' format here; render takes it for standard output.
  for (size_t i = 0; i + 1 < out.renderArguments.size(); ++i) {
    if (out.renderArguments[i] == "--format") {
      error = ParseBatchOption("--format", out.renderArguments[i + 1], out);
      if (!error.empty()) return false;
    }
  }
  for (const std::string& file : line.files) {
    if (file == "-") {
      error = "batch reads standard input only as a list of inputs (--from -)";
      return false;
    }
    out.inputs.push_back(file);
  }
  return true;
}

}  // namespace velmora::job
