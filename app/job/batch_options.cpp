/*
 * Reads the batch command's arguments. Job files are expanded first, then the command line is
 * split into options and files. Batch-only options are parsed into BatchArguments; every other
 * option, with its value, is passed through as render arguments. Each step goes through the shared
 * option table, whose rows are chosen by name, by the target they write and by the commands they
 * serve.
 */
#include "app/job/batch_options.h"

#include "app/job/render_job.h"

namespace velmora::job {

std::string ParseBatchOption(const std::string& name, const std::string& value,
                             BatchArguments& out) {
  // Only rows whose target is one of these two are tried. A name with no such row, such as a
  // render setting, returns the empty string, which means no error.
  ParseTargets targets;
  targets.batch = &out;
  targets.sheet = &out.sheetSettings;
  for (const OptionSpec& row : OptionTable()) {
    if (!row.parse || !targets.Has(row.target) || name != row.name) continue;
    // Switches get a null value pointer; only rows that require a value see the text.
    return row.parse(row.value == ValueKind::kRequired ? &value : nullptr, targets);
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
  // The check handed to ExpandJobFiles parses each batch option into a throwaway BatchArguments,
  // so a bad value in a job file is reported without changing `out`.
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
      // An option that takes a value is followed by that value in line.options, so the value is
      // copied along and the index steps past it.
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
