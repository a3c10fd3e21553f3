#include "app/job/job_from_settings.h"

#include <cstring>
#include <string>

#include "app/job/option_table.h"
#include "app/job/value_types.h"
#include "app/job_settings.h"
#include "app/source_crop.h"

namespace velmora::job {
namespace {

// The order earlier versions wrote the keys in, so that a job saved again reads the
// same; nullptr is where the opened picture's crop state goes. Rows not named here
// follow, in the table's order.
constexpr const char* kKeyOrder[] = {
    "size",       "bind",        "no-resize",     "sharpen",       "sharpen-strength",
    nullptr,      "styles-kind", "style",         "effect",        "mask",
    "mask-fit",   "mask-invert", "mask-flip-h",   "mask-flip-v",   "mask-turn",
    "background", "format",      "quality",       "webp-lossless", "avif-speed",
    "gif-colors", "png-colors",  "png-interlace", "bmp-bits",      "keep-metadata"};

// Whether the smart rectangle is another than the one the picture gives (the crop
// dialog moved it).
bool SmartRectAdjusted(const app::ImageSource& source) {
  app::ImageSource worked = source;
  app::ComputeSmartCrop(worked);
  const imaging::CropRect& a = worked.smartRect;
  const imaging::CropRect& b = source.smartRect;
  return a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
}

void WriteRow(const OptionSpec& row, std::vector<JobSetting>& section) {
  if (std::optional<JobValue> value = row.write()) {
    section.push_back({row.name + 2, std::move(*value)});
  }
}

// The crop state of the opened picture, which is no setting of the job: the smart
// crop, the turns, the manual rectangle and a video's frame.
void WritePicture(const app::ImageSource& source, JobDocument& job) {
  if (source.cropSelector == app::kCropSmart) {
    // Centred is what the bare switch means.
    job.render.push_back({"smart-crop", *app::GetSmartCropPlacement() == app::kSmartCropAttention
                                            ? TextValue("attention")
                                            : JobValue{JobValue::Kind::kSwitch, "true"}});
  }
  if (source.quarterTurns != 0) job.render.push_back({"turn", NumberValue(source.quarterTurns)});
  // While Smart-Cropping is on, the hand-drawn rectangle waits for it to be turned
  // off; only the window has a use for it then.
  if (!imaging::IsWholePicture(source.manualRect)) {
    (source.cropSelector == app::kCropManual ? job.render : job.window)
        .push_back({"crop", TextValue(RectangleText(source.manualRect))});
  }
  // The smart rectangle only when moved by hand; else the picture gives it again.
  if (source.cropSelector == app::kCropSmart && SmartRectAdjusted(source)) {
    job.render.push_back({"smart-crop-rect", TextValue(RectangleText(source.smartRect))});
  }
  if (source.frameIndex >= 0) job.render.push_back({"frame", NumberValue(source.frameIndex)});
}

}  // namespace

JobDocument JobFromSettings(const app::ImageSource* source) {
  JobDocument job;
  std::vector<const OptionSpec*> written;
  for (const OptionSpec& row : OptionTable()) {
    if (row.write) written.push_back(&row);
  }
  const auto named = [&](const char* key) {
    for (const OptionSpec*& row : written) {
      if (row != nullptr && std::strcmp(row->name + 2, key) == 0) {
        WriteRow(*row, job.render);
        row = nullptr;
      }
    }
  };
  for (const char* key : kKeyOrder) {
    if (key != nullptr) {
      named(key);
    } else if (source != nullptr) {
      WritePicture(*source, job);
    }
  }
  for (const OptionSpec* row : written) {
    if (row != nullptr) WriteRow(*row, job.render);
  }
  return job;
}

}  // namespace velmora::job
