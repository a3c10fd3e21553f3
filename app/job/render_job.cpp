/*
 * Turns parsed render options into the program's job settings, turns job files into command-line
 * options, and turns options back into a job document. ExpandJobFiles reads each --job file and
 * converts its render and batch sections to options with SectionOptions, which checks every key
 * against the option table and every render value by a trial parse. It then puts those options
 * before the remaining arguments. ApplyJobSettings checks the style and mask indices, runs each
 * table row's apply, and then settles what depends on several options together. ResetJobToDefaults
 * returns the same global settings to their starting values, and JobFromOptions builds a job
 * document with one setting per key.
 */
#include "app/job/render_job.h"

#include <algorithm>

#include "app/install_folder.h"
#include "app/job/option_table.h"
#include "app/job_settings.h"
#include "app/state_files.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"

namespace velmora::job {
namespace {

// A linear search for the first row of this name that the command takes. The two --format rows
// differ only in their command masks, so the command decides which one is found.
const OptionSpec* FindOption(const std::string& name, uint32_t command) {
  for (const OptionSpec& spec : OptionTable()) {
    if ((spec.commands & command) != 0 && name == spec.name) return &spec;
  }
  return nullptr;
}

// Options of the batch alone (render does not take them), the contact sheet's among them.
bool IsBatchOnly(const OptionSpec& spec) {
  // Rows that both commands take, such as --frame, count as render settings and belong in a job
  // file's render section.
  return (spec.commands & kForBatch) != 0 && (spec.commands & kForRender) == 0;
}

// Options that are about running a command, not about the job.
bool IsNoJobSetting(const std::string& name) {
  return name == "--job" || name == "--save-job" || name == "--merge" ||
         name == "--overwrite-input";
}

// One section's settings as command-line options; checks each key and value.
bool SectionOptions(const std::vector<JobSetting>& settings, const std::string& section,
                    const BatchOptionCheck& checkBatchOption, std::vector<std::string>& out,
                    std::string& error) {
  // Each key is looked up as "--key". The batch section asks for batch rows only; other sections
  // ask for rows of render or batch.
  const bool batchSection = section == "batch";
  for (const JobSetting& setting : settings) {
    const std::string name = "--" + setting.key;
    const std::string where = section + "." + setting.key + ": ";
    // A key is refused when no row has it, when it is about running a command, when it sits in the
    // wrong section (batch-only keys belong only in batch), or when it is --output outside batch,
    // since a job names no output file.
    const OptionSpec* spec = FindOption(name, batchSection ? kForBatch : kForRenderJobs);
    if (spec == nullptr || IsNoJobSetting(name) || IsBatchOnly(*spec) != batchSection ||
        (!batchSection && name == "--output")) {
      error = "unknown key " + section + "." + setting.key;
      return false;
    }
    std::vector<std::string> options;
    const JobValue& value = setting.value;
    const bool isSwitch = value.kind == JobValue::Kind::kSwitch;
    // A switch row takes only true or false, a row needing a value refuses them, and a row with an
    // optional value accepts either.
    if (spec->value == ValueKind::kNone && !isSwitch) {
      error = where + "takes true or false";
      return false;
    }
    if (spec->value == ValueKind::kRequired && isSwitch) {
      error = where + "takes a value (" + spec->valueName + "), not true or false";
      return false;
    }
    // "true" adds the bare option, and any other text adds nothing, so the key is skipped below.
    // An optional value is joined the way ReadCommandLine gives it, so sharpen = 0.5 becomes
    // "--sharpen=0.5".
    if (isSwitch) {
      if (value.text == "true") options.push_back(name);
    } else if (spec->value == ValueKind::kOptional) {
      options.push_back(name + "=" + value.text);
    } else {
      options.push_back(name);
      options.push_back(value.text);
    }
    if (options.empty()) continue;
    // The value is checked as the command line checks it, so a wrong one is refused
    // with the key's name.
    std::string why;
    if (batchSection) {
      // A batch value goes to the caller's check with its value, which is empty for a switch.
      // Without a check every value passes.
      why = checkBatchOption ? checkBatchOption(name, options.size() > 1 ? options[1] : "") : "";
    } else {
      std::vector<std::string> probe = options;
      // The probe adds an output and, after "--", one input so that ParseRenderOptions gets past
      // needing both; only its error text is kept. Each key is probed alone, so rules spanning
      // several options are not checked here.
      probe.insert(probe.end(), {"-o", "probe.jpg", "--", "probe.jpg"});
      RenderOptions ignored;
      ParseRenderOptions(probe, ignored, why);
    }
    if (!why.empty()) {
      error = where + why;
      return false;
    }
    out.insert(out.end(), options.begin(), options.end());
  }
  return true;
}

}  // namespace

bool ApplyJobSettings(const RenderOptions& options, std::string& error) {
  // The style and mask are entries of the lists loaded from the installation; a job
  // naming one that is not there changes nothing.
  if (options.style) {
    // A negative index, cast to size_t, becomes huge and is refused too. With 5 styles loaded,
    // style 5 gives "no style 5 (5 loaded)".
    const size_t loaded = imaging::GetStyleList().size();
    if (static_cast<size_t>(*options.style) >= loaded) {
      error =
          "no style " + std::to_string(*options.style) + " (" + std::to_string(loaded) + " loaded)";
      return false;
    }
  }
  if (options.mask) {
    const size_t loaded = imaging::GetMaskList().size();
    if (static_cast<size_t>(*options.mask) >= loaded) {
      error =
          "no mask " + std::to_string(*options.mask) + " (" + std::to_string(loaded) + " loaded)";
      return false;
    }
  }

  // Rows apply in table order, and rows without an apply are skipped. This runs before the steps
  // below, which may overwrite what a row set.
  for (const OptionSpec& row : OptionTable()) {
    if (row.apply) row.apply(options);
  }

  // What depends on the order of several options.
  // The strength kept while sharpening is off, then --sharpen's own, which wins.
  imaging::SharpenSettings* sharpen = app::GetSharpenSettings();
  // With --sharpen-strength 0.3 and --sharpen=0.7, the opacity ends at 0.7. The strength alone
  // sets 0.3 without switching sharpening on.
  if (options.sharpenStrength) sharpen->opacity = *options.sharpenStrength;
  if (options.sharpen) sharpen->opacity = *options.sharpen;
  if (options.sharpen || options.sharpenDefault) sharpen->enabled = 1;
  if (options.plain) {
    // The plain rectangle: style 0 with the original effect draws nothing around it.
    imaging::StyleSelection* selection = imaging::GetStyleSelection();
    selection->styleIndex = 0;
    selection->effectFlags = imaging::kEffectOriginal;
    imaging::SetStyleKind(imaging::kStyleKindStyles);
  }
  // After --plain, which chooses the styles.
  if (options.stylesKind) imaging::SetStyleKind(*options.stylesKind);

  // The styles dialog prepares the mask when it closes with OK.
  imaging::PrepareMask();
  HandOverFormatOptions(options.format);
  return true;
}

// Resets the same globals ApplyJobSettings changes. The stored selection is loaded only after
// ResetStyleSettings, and the mask is prepared after that, so the mask follows the reloaded
// selection.
void ResetJobToDefaults() {
  app::SetSizeLockMode(app::kBindBoth);
  *app::GetSharpenSettings() = imaging::SharpenSettings{};
  *app::GetOutputFormatSettings() = app::OutputFormatSettings{};
  *app::GetResampler() = app::kResamplerArea;
  *app::GetSmartCropPlacement() = app::kSmartCropCentre;
  *app::GetTargetSize() = app::TargetSize{};
  *app::GetResizeEnabled() = 1;
  imaging::ResetStyleSettings();
  app::LoadStoredStyleSelection(app::GetInstallFolder());
  imaging::PrepareMask();
  *imaging::watermark::GetWatermarkSettings() = imaging::watermark::WatermarkSettings{};
  HandOverFormatOptions(FormatOptions{});
}

batch::PictureSetup PictureSetupFor(const RenderOptions& options) {
  batch::PictureSetup setup;
  setup.smartCrop = options.smartCrop;
  setup.turns = options.turns;
  setup.crop = options.crop;
  // The hand-set rectangle reaches the picture only with --smart-crop; without it the rectangle is
  // dropped.
  if (options.smartCrop) setup.smartRect = options.smartRect;
  setup.frame = options.frame;
  return setup;
}

bool ExpandJobFiles(const std::vector<std::string>& args, uint32_t command,
                    const BatchOptionCheck& checkBatchOption, std::vector<std::string>& expanded,
                    std::string& error) {
  // Job options go to fromJobs and everything else to rest, and the result is fromJobs followed by
  // rest. For example, "--job a.job --size 100x100 x.jpg", with a.job setting size 50x50, becomes
  // "--size 50x50 --size 100x100 x.jpg".
  std::vector<std::string> fromJobs, rest;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string file;
    if (!optionsEnded && arg == "--job") {
      if (i + 1 >= args.size()) {
        error = "--job needs a value";
        return false;
      }
      file = args[++i];
    } else if (!optionsEnded && arg.rfind("--job=", 0) == 0) {
      file = arg.substr(6);
    } else {
      // After "--", a later "--job" is kept as an ordinary argument, a file name.
      if (arg == "--") optionsEnded = true;
      rest.push_back(arg);
      continue;
    }
    JobDocument job;
    std::string why;
    std::vector<std::string> renderOptions, batchOptions;
    if (!ReadJobFile(file, job, why) ||
        !SectionOptions(job.render, "render", checkBatchOption, renderOptions, why) ||
        !SectionOptions(job.batch, "batch", checkBatchOption, batchOptions, why)) {
      error = "job file " + file + ": " + why;
      return false;
    }
    fromJobs.insert(fromJobs.end(), renderOptions.begin(), renderOptions.end());
    // For render, the batch section has already been converted and checked above; only its options
    // are dropped here.
    if (command == kForBatch)
      fromJobs.insert(fromJobs.end(), batchOptions.begin(), batchOptions.end());
  }
  expanded = fromJobs;
  expanded.insert(expanded.end(), rest.begin(), rest.end());
  return true;
}

JobDocument JobFromOptions(const std::vector<std::string>& options) {
  JobDocument job;
  for (size_t i = 0; i < options.size(); ++i) {
    std::string name = options[i];
    std::string inlineValue;
    bool hasInline = false;
    // The name is split at its first '=', so "--keep-metadata=all" gives the name
    // "--keep-metadata" with the value "all".
    if (const size_t equals = name.find('='); equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
      hasInline = true;
    }
    const OptionSpec* spec = FindOption(name, kForBatch);
    // Only rows the batch takes are found, so render-only options such as --output are dropped,
    // along with any unknown names.
    if (spec == nullptr) continue;
    JobSetting setting{name.substr(2), {}};
    // A switch, or an optional-value option given bare, is stored as true. A required value takes
    // the next entry, or empty text when the list ends there.
    if (spec->value == ValueKind::kNone || (spec->value == ValueKind::kOptional && !hasInline)) {
      setting.value = {JobValue::Kind::kSwitch, "true"};
    } else if (spec->value == ValueKind::kOptional) {
      setting.value = {JobValue::Kind::kText, inlineValue};
    } else {
      setting.value = {JobValue::Kind::kText, i + 1 < options.size() ? options[++i] : ""};
    }
    // This check comes after the value is taken, so that a skipped option also consumes its value
    // instead of leaving the value to be read as the next option.
    if (IsNoJobSetting(name)) continue;
    // A later value of the same option replaces the earlier one.
    std::vector<JobSetting>& section = IsBatchOnly(*spec) ? job.batch : job.render;
    // A later value replaces an earlier one in place: --size 10x10 then --size 20x20 leaves one
    // size key, 20x20, at the first one's position.
    const auto same = std::find_if(section.begin(), section.end(),
                                   [&](const JobSetting& s) { return s.key == setting.key; });
    if (same != section.end()) {
      *same = setting;
    } else {
      section.push_back(setting);
    }
  }
  return job;
}

}  // namespace velmora::job
