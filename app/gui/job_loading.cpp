/*
 * Turns a job file into the desktop window's job, and reads and writes the window's own part of
 * such a file. LoadJobFile reads the batch options first, then checks the output format, the
 * render options, the installed style and mask numbers and the window part. Only then does it
 * reset the settings a job may leave out and apply the render settings to the shared app state,
 * filling LoadedJob with the batch choices for the caller. ReadWindowPart and WindowPartSettings
 * turn the window's key/value settings into a WindowPart and back.
 */
#include "app/gui/job_loading.h"

#include "app/job/arguments.h"
#include "app/job/batch_options.h"
#include "app/job/output_formats.h"
#include "app/job/render_job.h"
#include "app/job_settings.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::gui {
namespace {

// The job settings a job file may leave out, back to what a new job has. The open
// picture, the stored sharpen strength and the loaded styles stay.
void ResetBeforeLoading() {
  // The reset keeps the command line's rule that an unnamed setting means its default: both sides
  // bind, sharpening is off, the output formats and watermarks take their struct defaults, and
  // resizing is on.
  app::SetSizeLockMode(app::kBindBoth);
  app::GetSharpenSettings()->enabled = 0;
  *app::GetOutputFormatSettings() = app::OutputFormatSettings{};
  *app::GetResizeEnabled() = 1;
  imaging::ResetStyleSettings();
  *imaging::watermark::GetWatermarkSettings() = imaging::watermark::WatermarkSettings{};
}

}  // namespace

bool ReadWindowPart(const std::vector<job::JobSetting>& settings, WindowPart& part,
                    std::string& error) {
  // The part starts from its defaults, so keys the file leaves out keep them; a key given twice
  // takes its last value.
  part = WindowPart{};
  using Kind = job::JobValue::Kind;
  for (const job::JobSetting& setting : settings) {
    const std::string& key = setting.key;
    const job::JobValue& value = setting.value;
    // Each refusal names the key: for example, a text value for width gives "window.width: takes a
    // whole number".
    const auto refuse = [&](const char* takes) {
      error = "window." + key + ": takes " + takes;
      return false;
    };
    if (key == "x" || key == "y" || key == "width" || key == "height") {
      // Only a number value is parsed, and only within plus or minus 1,000,000; any other kind, or
      // a number outside that range, leaves number empty and is refused.
      const auto number = value.kind == Kind::kNumber
                              ? job::ParseInteger(value.text, -1000000, 1000000)
                              : std::nullopt;
      if (!number) return refuse("a whole number");
      (key == "x"       ? part.x
       : key == "y"     ? part.y
       : key == "width" ? part.width
                        : part.height) = *number;
    } else if (key == "picture" || key == "open-folder" || key == "save-folder" ||
               key == "logo-folder") {
      if (value.kind != Kind::kText) return refuse("text");
      (key == "picture"       ? part.picture
       : key == "open-folder" ? part.openFolder
       : key == "save-folder" ? part.saveFolder
                              : part.logoFolder) = value.text;
    } else if (key == "crop") {
      // Crop takes a text of four fractions; a value of another kind, or a text ParseCropFractions
      // rejects, is refused.
      part.handCrop =
          value.kind == Kind::kText ? job::ParseCropFractions(value.text) : std::nullopt;
      if (!part.handCrop) return refuse("L,T,R,B, four fractions from 0 to 1");
    } else if (key == "lock" || key == "mask-by-height" || key == "mask-by-width" ||
               key == "mask-cut" || key == "live-update") {
      if (value.kind != Kind::kSwitch) return refuse("true or false");
      // A switch is on only for the text "true"; any other switch text reads as off.
      const bool on = value.text == "true";
      (key == "lock"             ? part.proportionLock
       : key == "mask-by-height" ? part.maskByHeight
       : key == "mask-by-width"  ? part.maskByWidth
       : key == "mask-cut"       ? part.maskCut
                                 : part.liveUpdate) = on;
    } else {
      // An unknown key stops the reading at once, and the keys after it are not looked at.
      error = "unknown key window." + key;
      return false;
    }
  }
  return true;
}

// Numbers are written only when set and texts only when not empty, so an unset position or an
// empty folder writes no key and reads back as the default; the five switches are always written.
std::vector<job::JobSetting> WindowPartSettings(const WindowPart& part) {
  using Kind = job::JobValue::Kind;
  std::vector<job::JobSetting> settings;
  const auto number = [&](const char* key, const std::optional<int32_t>& value) {
    if (value) settings.push_back({key, {Kind::kNumber, std::to_string(*value)}});
  };
  const auto text = [&](const char* key, const std::string& value) {
    if (!value.empty()) settings.push_back({key, {Kind::kText, value}});
  };
  const auto on = [&](const char* key, bool value) {
    settings.push_back({key, {Kind::kSwitch, value ? "true" : "false"}});
  };
  number("x", part.x);
  number("y", part.y);
  number("width", part.width);
  number("height", part.height);
  text("picture", part.picture);
  text("open-folder", part.openFolder);
  text("save-folder", part.saveFolder);
  text("logo-folder", part.logoFolder);
  on("lock", part.proportionLock);
  on("mask-by-height", part.maskByHeight);
  on("mask-by-width", part.maskByWidth);
  on("mask-cut", part.maskCut);
  on("live-update", part.liveUpdate);
  return settings;
}

bool LoadJobFile(const QString& path, LoadedJob& loaded, QString& error) {
  const std::string file = path.toStdString();
  job::BatchArguments batchPart;
  job::CommandLine line;
  std::string why;
  // The file is read as "--job FILE" on a batch command line; a failure there comes back in the
  // reader's own words, without the "job file" prefix refuse adds below.
  if (!job::ReadBatchOptions({"--job", file}, batchPart, line, why)) {
    error = QString::fromStdString(why);
    return false;
  }
  const auto refuse = [&](const std::string& text) {
    error = QString::fromStdString("job file " + file + ": " + text);
    return false;
  };
  const job::OutputFormat* format = job::FindOutputFormat(batchPart.plan.extension);
  // formatIndex is -1 when FindOutputFormat finds nothing; a found format with a negative
  // windowIndex is refused the same way.
  const int32_t formatIndex = format != nullptr ? format->windowIndex : -1;
  if (formatIndex < 0) {
    return refuse("format " + batchPart.plan.extension +
                  ": the window saves JPEG, GIF, PNG, BMP, TGA, WebP and AVIF");
  }
  job::RenderOptions render;
  // The batch part's render arguments go through the render command line's parser, followed by an
  // output named with the job's extension and an input after "--", so ParseRenderOptions sees a
  // whole command.
  std::vector<std::string> probe = batchPart.renderArguments;
  probe.insert(probe.end(), {"-o", "job." + batchPart.plan.extension, "--", "job-input"});
  if (!job::ParseRenderOptions(probe, render, why)) return refuse(why);
  // Everything is checked before the job changes, so a refused file leaves it as it was.
  if (render.style && static_cast<size_t>(*render.style) >= imaging::GetStyleList().size()) {
    return refuse("style " + std::to_string(*render.style) + " is not installed");
  }
  if (render.mask && static_cast<size_t>(*render.mask) >= imaging::GetMaskList().size()) {
    return refuse("mask " + std::to_string(*render.mask) + " is not installed");
  }

  job::JobDocument document;
  // When the file cannot be read as a job document, loaded.window keeps what the caller passed in,
  // and that is what gets validated.
  if (job::ReadJobFile(file, document, why)) loaded.window = document.window;
  WindowPart windowPart;
  // The window part is only validated here; windowPart is not used afterwards.
  if (!ReadWindowPart(loaded.window, windowPart, why)) return refuse(why);

  // From here on the shared settings change: the reset comes first, and the job's render settings
  // are applied on top of it.
  ResetBeforeLoading();
  if (!job::ApplyJobSettings(render, why)) return refuse(why);
  // The window's format index is set after ApplyJobSettings, so it is the one left in the output
  // settings.
  app::GetOutputFormatSettings()->formatIndex = formatIndex;

  // LoadedJob carries the batch-side choices that the shared settings do not hold, for the caller
  // to take up.
  loaded.formatIndex = formatIndex;
  loaded.setup = job::PictureSetupFor(render);
  loaded.outputFolder = batchPart.plan.outputFolder;
  loaded.recursive = batchPart.recursive;
  loaded.sheets = batchPart.sheet;
  loaded.naming = batchPart.plan.naming;
  loaded.ifExists = batchPart.plan.ifExists;
  loaded.lists = batchPart.kinds;

  return true;
}

}  // namespace velmora::gui
