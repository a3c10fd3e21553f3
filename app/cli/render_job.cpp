/*
 * Turns parsed RenderOptions into the shared settings the imaging code reads, and translates job
 * files to and from command-line options. ExpandJobFiles reads each --job file and turns its
 * render and batch sections into option strings through SectionOptions. SectionOptions checks each
 * key against the option table and each value the way the command line would. The resulting
 * options are placed ahead of the remaining arguments. JobFromOptions goes the other way and
 * builds a job document from option strings, keeping the last value of each option.
 * ApplyJobSettings refuses style and mask indexes beyond the lists currently loaded.
 */
#include "app/cli/render_job.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "app/cli/command.h"
#include "app/library_reasons.h"
#include "app/cli/option_table.h"
#include "app/cli/picture_io.h"
#include "app/job_settings.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "imaging/text/text_renderer.h"
#include "imaging/watermark/icon_file.h"

namespace velmora::cli {
namespace {

const OptionSpec* FindOption(const std::string& name, uint32_t command) {
  // commands is a bit set, so one spec can serve several commands. The first spec with this name
  // that any bit of `command` selects is returned.
  for (const OptionSpec& spec : OptionTable()) {
    if ((spec.commands & command) != 0 && name == spec.name) return &spec;
  }
  return nullptr;
}

// Only an option offered to batch and to no other command is batch-only; options that batch shares
// with render jobs are not.
bool IsBatchOnly(const OptionSpec& spec) { return spec.commands == kForBatch; }

// Options that are about running a command, not about the job.
bool IsNoJobSetting(const std::string& name) {
  return name == "--job" || name == "--save-job" || name == "--merge" ||
         name == "--overwrite-input";
}

// One section's settings as command-line options; checks each key and value.
bool SectionOptions(const std::vector<batch::JobSetting>& settings, const std::string& section,
                    const BatchOptionCheck& checkBatchOption, std::vector<std::string>& out,
                    std::string& error) {
  const bool batchSection = section == "batch";
  for (const batch::JobSetting& setting : settings) {
    const std::string name = "--" + setting.key;
    const std::string where = section + "." + setting.key + ": ";
    // The batch section may hold only batch-only options. The render section may hold only options
    // that render jobs take and that are not batch-only, and never --output. Options about running
    // a command are refused in both.
    const OptionSpec* spec = FindOption(name, batchSection ? kForBatch : kForRenderJobs);
    if (spec == nullptr || IsNoJobSetting(name) || IsBatchOnly(*spec) != batchSection ||
        (!batchSection && name == "--output")) {
      error = "unknown key " + section + "." + setting.key;
      return false;
    }
    std::vector<std::string> options;
    const batch::JobValue& value = setting.value;
    const bool isSwitch = value.kind == batch::JobValue::Kind::kSwitch;
    // A switch key (true or false) must map to an option that takes no value, and a text key to
    // one that takes a value. An optional value accepts either form.
    if (spec->value == ValueKind::kNone && !isSwitch) {
      error = where + "takes true or false";
      return false;
    }
    if (spec->value == ValueKind::kRequired && isSwitch) {
      error = where + "takes a value (" + spec->valueName + "), not true or false";
      return false;
    }
    if (isSwitch) {
      // A false switch yields no option at all, and the check below skips it, so the key simply
      // stays off.
      if (value.text == "true") options.push_back(name);
    } else if (spec->value == ValueKind::kOptional) {
      // An optional value binds only in the "--name=value" form, so it is written joined rather
      // than as two arguments.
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
      // A batch option goes to the caller's checker with its value, or "" for a switch; with no
      // checker it passes unchecked.
      why = checkBatchOption ? checkBatchOption(name, options.size() > 1 ? options[1] : "") : "";
    } else {
      std::vector<std::string> probe = options;
      // The probe makes a complete command line: an output, the end-of-options marker and an
      // input. ParseRenderOptions can then fail only on this key's value, and that reason is
      // reported under the key's name.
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

bool ApplyJobSettings(const RenderOptions& options) {
  app::TargetSize* target = app::GetTargetSize();
  // The main window sets its target when it opens.
  target->width = app::kWindowTargetWidth;
  target->height = app::kWindowTargetHeight;
  if (options.width) {
    target->width = *options.width;
    target->height = *options.height;
  }
  // Size lock and no-resize only ever set these values; nothing here turns resizing back on.
  if (options.bind) app::SetSizeLockMode(*options.bind);
  if (options.noResize) *app::GetResizeEnabled() = 0;
  *app::GetResampler() = options.resampler.value_or(app::kResamplerArea);
  *app::GetSmartCropPlacement() = options.smartCropPlacement;

  imaging::SharpenSettings* sharpen = app::GetSharpenSettings();
  // The opacity is changed only when given. Sharpening is turned on by a given opacity or by the
  // default switch, and is never turned off here.
  if (options.sharpen) sharpen->opacity = *options.sharpen;
  if (options.sharpen || options.sharpenDefault) sharpen->enabled = 1;

  imaging::StyleSelection* selection = imaging::GetStyleSelection();
  if (options.style) {
    const size_t loaded = imaging::GetStyleList().size();
    // Style indexes count from zero: with 5 styles loaded, 5 is refused as "no style 5 (5
    // loaded)".
    if (static_cast<size_t>(*options.style) >= loaded) {
      PrintError("no style " + std::to_string(*options.style) + " (" + std::to_string(loaded) +
                 " loaded)");
      return false;
    }
    selection->styleIndex = *options.style;
  }
  if (options.effect) selection->effectFlags = *options.effect;
  // The plain check comes after style and effect, so it overrides them. A --styles-kind value,
  // applied next, still replaces the kind it sets.
  if (options.plain) {
    // The plain rectangle: style 0 with the original effect draws nothing around it.
    selection->styleIndex = 0;
    selection->effectFlags = imaging::kEffectOriginal;
    imaging::SetStyleKind(imaging::kStyleKindStyles);
  }
  if (options.stylesKind) imaging::SetStyleKind(*options.stylesKind);

  imaging::MaskSettings* mask = imaging::GetMaskSettings();
  if (options.mask) {
    const size_t loaded = imaging::GetMaskList().size();
    if (static_cast<size_t>(*options.mask) >= loaded) {
      PrintError("no mask " + std::to_string(*options.mask) + " (" + std::to_string(loaded) +
                 " loaded)");
      return false;
    }
    *imaging::GetMaskIndex() = *options.mask;
  }
  // The mask switches only turn flags on; turn and background are replaced only when given.
  if (options.maskFit) mask->fill = 0;
  if (options.maskInvert) mask->invert = 1;
  if (options.maskFlipH) mask->flipHorizontal = 1;
  if (options.maskFlipV) mask->flipVertical = 1;
  if (options.maskTurn) mask->turn = *options.maskTurn;
  if (options.background) mask->background = *options.background;
  // The styles dialog prepares the mask when it closes with OK.
  imaging::PrepareMask();

  app::OutputFormatSettings* output = app::GetOutputFormatSettings();
  // Each output-format field is copied into the app's settings, and the same options are also
  // handed over whole.
  output->jpegQuality = options.format.jpegQuality;
  output->gifColours = options.format.gifColours;
  output->pngColourMode = options.format.pngColourMode;
  output->pngInterlaced = options.format.pngInterlaced;
  output->bmpBits = options.format.bmpBits;
  output->keepMetadata = options.format.keepMetadata;
  HandOverFormatOptions(options.format);

  *watermark::GetWatermarkSettings() = options.watermark;
  return true;
}

// Gathers the per-picture options, which are kept out of the global settings ApplyJobSettings
// writes.
batch::PictureSetup PictureSetupFor(const RenderOptions& options) {
  batch::PictureSetup setup;
  setup.smartCrop = options.smartCrop;
  setup.turns = options.turns;
  setup.crop = options.crop;
  setup.frame = options.frame;
  return setup;
}

bool CheckNamedFiles(const RenderOptions& options) {
  const watermark::WatermarkSettings& marks = options.watermark;
  if (!marks.logoPath.empty()) {
    // A logo path without a dot gives an empty extension, because min caps npos at the size.
    std::string extension =
        marks.logoPath.substr(std::min(marks.logoPath.size(), marks.logoPath.find_last_of('.')));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    DibImage* logo = nullptr;
    {
      app::LibraryReasons reasons(marks.logoPath);
      // An .ico logo is read through the icon reader at logoIconIndex. Another file is read only
      // if a module claims it, so a null logo covers both an unclaimed file and a failed read.
      if (extension == ".ico") {
        logo = watermark::ReadIconImage(host::Raster(), marks.logoPath, marks.logoIconIndex);
      } else if (host::FindModuleForFile(marks.logoPath) != nullptr) {
        int32_t err = 0;
        logo = host::ReadImage(marks.logoPath, nullptr, &err);
      }
    }
    if (logo == nullptr) {
      PrintError("--logo " + marks.logoPath + ": " + DescribeUnreadable(marks.logoPath));
      return false;
    }
    host::Raster()->FreeImage32(logo);
  }
  if (options.fontGiven && !marks.watermarkText.empty() &&
      marks.watermarkText != watermark::kExampleText) {
    const std::string& wanted = marks.textFont.faceName;
    const text::FontFamilyMatch match = text::MatchFontFamily(marks.textFont);
    if (!match.found) {
      PrintError("--font " + wanted + ": no outline font is installed");
      return false;
    }
    if (!match.exact && !match.standIn) {
      PrintError("--font " + wanted + ": no such font family is installed (the nearest is " +
                 match.family + ")");
      return false;
    }
    if (!match.exact) {
      std::cerr << "velmora-cli: --font " << wanted << " is not installed; using " << match.family
                << '\n';
    }
  }
  return true;
}

bool ExpandJobFiles(const std::vector<std::string>& args, uint32_t command,
                    const BatchOptionCheck& checkBatchOption, std::vector<std::string>& expanded,
                    std::string& error) {
  std::vector<std::string> fromJobs, rest;
  bool optionsEnded = false;
  // "--job file" and "--job=file" are recognised only before "--"; after it, even "--job" is
  // passed on as a name. For example, {"-o","x.jpg","--job","a.job","in.jpg"} becomes a.job's
  // render options followed by "-o","x.jpg","in.jpg".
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
      // 6 is the length of "--job=", so only the file name remains.
      file = arg.substr(6);
    } else {
      if (arg == "--") optionsEnded = true;
      rest.push_back(arg);
      continue;
    }
    batch::JobDocument job;
    std::string why;
    std::vector<std::string> renderOptions, batchOptions;
    // Any failure names the job file, whether it is unreadable or has a bad key or value. Nothing
    // is expanded then.
    if (!batch::ReadJobFile(file, job, why) ||
        !SectionOptions(job.render, "render", checkBatchOption, renderOptions, why) ||
        !SectionOptions(job.batch, "batch", checkBatchOption, batchOptions, why)) {
      error = "job file " + file + ": " + why;
      return false;
    }
    fromJobs.insert(fromJobs.end(), renderOptions.begin(), renderOptions.end());
    // A job file's batch section is checked for every command but kept only for the batch command.
    if (command == kForBatch)
      fromJobs.insert(fromJobs.end(), batchOptions.begin(), batchOptions.end());
  }
  // Job options from several files appear in the order of the files, all ahead of the other
  // arguments.
  expanded = fromJobs;
  expanded.insert(expanded.end(), rest.begin(), rest.end());
  return true;
}

batch::JobDocument JobFromOptions(const std::vector<std::string>& options) {
  batch::JobDocument job;
  // Options are looked up in batch's table; options that batch is not offered are dropped without
  // a message.
  for (size_t i = 0; i < options.size(); ++i) {
    std::string name = options[i];
    std::string inlineValue;
    bool hasInline = false;
    if (const size_t equals = name.find('='); equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
      hasInline = true;
    }
    const OptionSpec* spec = FindOption(name, kForBatch);
    if (spec == nullptr) continue;
    // The key is the option name without its leading "--".
    batch::JobSetting setting{name.substr(2), {}};
    if (spec->value == ValueKind::kNone || (spec->value == ValueKind::kOptional && !hasInline)) {
      setting.value = {batch::JobValue::Kind::kSwitch, "true"};
    } else if (spec->value == ValueKind::kOptional) {
      setting.value = {batch::JobValue::Kind::kText, inlineValue};
    } else {
      // A required value is the next argument, which is consumed, or "" when the option is last.
      setting.value = {batch::JobValue::Kind::kText, i + 1 < options.size() ? options[++i] : ""};
    }
    // The value is consumed before this skip, so "--job a.job" does not leave "a.job" to be read
    // as an option.
    if (IsNoJobSetting(name)) continue;
    // A later value of the same option replaces the earlier one.
    std::vector<batch::JobSetting>& section = IsBatchOnly(*spec) ? job.batch : job.render;
    const auto same = std::find_if(section.begin(), section.end(), [&](const batch::JobSetting& s) {
      return s.key == setting.key;
    });
    // A repeated option keeps its first position but its last value: "--name 1 --name 2" gives one
    // setting with text "2".
    if (same != section.end()) {
      *same = setting;
    } else {
      section.push_back(setting);
    }
  }
  return job;
}

}  // namespace velmora::cli
