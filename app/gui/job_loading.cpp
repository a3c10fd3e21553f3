#include "app/gui/job_loading.h"

#include "app/cli/batch_options.h"
#include "app/cli/render_job.h"
#include "app/job_settings.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::gui {
namespace {

// The formats of the main window's list, in its order.
constexpr const char* kWindowExtensions[] = {"jpg", "gif", "png", "bmp", "tga"};

int32_t WindowFormatIndex(const std::string& extension) {
  for (int32_t i = 0; i < 5; ++i) {
    if (extension == kWindowExtensions[i]) return i;
  }
  return -1;
}

// The job settings a job file may leave out, back to what a new job has. The open
// picture, the stored sharpen strength and the loaded styles stay.
void ResetJobToDefaults() {
  app::SetSizeLockMode(app::kBindBoth);
  app::GetSharpenSettings()->enabled = 0;
  *app::GetOutputFormatSettings() = app::OutputFormatSettings{};
  *app::GetResizeEnabled() = 1;
  imaging::ResetStyleSettings();
  *watermark::GetWatermarkSettings() = watermark::WatermarkSettings{};
}

}  // namespace

bool LoadJobFile(const QString& path, LoadedJob& loaded, QString& error) {
  const std::string file = path.toStdString();
  cli::BatchArguments batchPart;
  cli::CommandLine line;
  std::string why;
  if (!cli::ReadBatchOptions({"--job", file}, batchPart, line, why)) {
    error = QString::fromStdString(why);
    return false;
  }
  const auto refuse = [&](const std::string& text) {
    error = QString::fromStdString("job file " + file + ": " + text);
    return false;
  };
  const int32_t formatIndex = WindowFormatIndex(batchPart.plan.extension);
  if (formatIndex < 0) {
    return refuse("format " + batchPart.plan.extension +
                  ": the window saves JPEG, GIF, PNG, BMP and TGA (velmora-cli writes the others)");
  }
  cli::RenderOptions render;
  std::vector<std::string> probe = batchPart.renderArguments;
  probe.insert(probe.end(), {"-o", "job." + batchPart.plan.extension, "--", "job-input"});
  if (!cli::ParseRenderOptions(probe, render, why)) return refuse(why);
  // Everything is checked before the job changes, so a refused file leaves it as it was.
  if (render.style && static_cast<size_t>(*render.style) >= imaging::GetStyleList().size()) {
    return refuse("style " + std::to_string(*render.style) + " is not installed");
  }
  if (render.mask && static_cast<size_t>(*render.mask) >= imaging::GetMaskList().size()) {
    return refuse("mask " + std::to_string(*render.mask) + " is not installed");
  }

  ResetJobToDefaults();
  if (!cli::ApplyJobSettings(render)) return refuse("its settings cannot be used");
  app::GetOutputFormatSettings()->formatIndex = formatIndex;

  loaded.formatIndex = formatIndex;
  loaded.setup = cli::PictureSetupFor(render);
  loaded.outputFolder = batchPart.plan.outputFolder;
  loaded.recursive = batchPart.recursive;
  loaded.naming = batchPart.plan.naming;
  loaded.ifExists = batchPart.plan.ifExists;
  loaded.lists = batchPart.kinds;
  return true;
}

}  // namespace velmora::gui
