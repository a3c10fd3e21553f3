/*
 * Runs the pending records of a batch plan on several threads. Each worker claims the next pending
 * position from a shared atomic counter and carries that record through RunOne. A video with sheet
 * settings becomes a contact sheet; any other file becomes a prepared ImageSource rendered by the
 * pipeline. WriteResult then writes the picture and records its size, bytes and status.
 * PrepareSource applies a PictureSetup to a source in a fixed order, and PredictRenderedSize
 * reuses it to work out the output size without rendering. Progress goes out under one mutex, and
 * after all threads join, the records left pending become skipped.
 */
#include "app/batch/batch_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "app/job_settings.h"
#include "app/metadata/picture_metadata.h"
#include "app/render_pipeline.h"
#include "app/source_crop.h"
#include "app/source_resize.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/fit.h"
#include "imaging/styles/style_render.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/logo_watermark.h"

namespace velmora::batch {
namespace {

// Returns the text before the last slash. A path with no slash gives ".", and the max with 1 keeps
// a leading slash: "/a" gives "/" and "a/b/c.jpg" gives "a/b".
std::string ParentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, std::max<size_t>(slash, 1));
}

// Makes the folder and those above it; true when it exists afterwards.
bool MakeFolders(const std::string& folder) {
  // Recurses upward until stat finds an existing entry, and an existing entry that is not a folder
  // gives false.
  struct stat facts {};
  if (stat(folder.c_str(), &facts) == 0) return S_ISDIR(facts.st_mode);
  const std::string parent = ParentFolder(folder);
  // The parent != folder test stops the recursion at "/" and ".", whose parent is themselves.
  if (parent != folder && !MakeFolders(parent)) return false;
  // EEXIST counts as success, so another worker creating the same folder at the same moment does
  // not fail this one.
  return mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

// Explains a failed read by checking in order that the file exists, that this process may read it,
// and that a module reads its header. The first check that fails gives the reason, and a file that
// passes all three gets a generic one.
std::string PlainUnreadable(const std::string& path) {
  struct stat facts {};
  if (stat(path.c_str(), &facts) != 0) return std::strerror(errno);
  if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  ImageInfo info{};
  if (host::GetImageInfo(path, &info) != 0) return "not a picture its module reads";
  return "the picture cannot be read";
}

// Explains a failed write by checking the output folder's write permission, then whether a module
// handles the file's type, and otherwise gives a generic writer failure.
std::string PlainUnwritable(const std::string& path) {
  const std::string folder = ParentFolder(path);
  if (access(folder.c_str(), W_OK) != 0) return folder + ": " + std::strerror(errno);
  if (host::FindModuleForFile(path) == nullptr) return "no module writes files of this type";
  return "the writer failed";
}

// Writes and frees a finished picture with the job's writers' settings; fills in the
// record's outcome.
void WriteResult(const app::JobSnapshot& job, BatchItem& item, const app::ImageSource* source,
                 DibImage* picture, const RunHooks& hooks) {
  // The hook runs before the writer settings are chosen, because its answer decides whether alpha
  // is kept; with no hook set, alpha is not kept.
  const bool keepsAlpha = hooks.beforeWrite && hooks.beforeWrite(item, source, picture);
  const host::WriterSettings writers =
      app::WritersFor(job, imaging::watermark::LowerExtension(item.output), keepsAlpha);
  // The size is recorded before the picture is freed below, and it is recorded even when the write
  // then fails.
  item.width = Width(picture);
  item.height = Height(picture);
  // Starts as a failure, so an output folder that cannot be made counts as a failed write.
  int32_t written = 1;
  if (MakeFolders(ParentFolder(item.output))) {
    // The job's choice of metadata; a result that cannot take it is written without.
    const auto keep = static_cast<metadata::KeepMetadata>(job.output.keepMetadata);
    // The pixel write is passed in as a callback together with the input path and the keep choice;
    // zero from the call is treated as success.
    written = metadata::WriteWithMetadata(
        item.output, item.input.path, keep,
        [&](const std::string& path) { return host::WriteImageWith(path, picture, writers); },
        nullptr);
  }
  // The picture is freed here whether or not it was written, so callers must not use it after
  // WriteResult returns.
  if (RasterServices* raster = host::Raster()) raster->FreeImage32(picture);
  if (written != 0) {
    item.status = ItemStatus::kFailed;
    item.reason =
        "cannot write " + item.output + ": " +
        (hooks.whyUnwritable ? hooks.whyUnwritable(item.output) : PlainUnwritable(item.output));
    return;
  }
  struct stat facts {};
  // A stat failure after a successful write records zero bytes rather than failing the item.
  item.bytes = stat(item.output.c_str(), &facts) == 0 ? facts.st_size : 0;
  item.status = ItemStatus::kDone;
}

// Renders (or, for a video with sheets asked, lays out its contact sheet) and writes one
// picture; fills in the record's outcome.
void RunOne(const app::JobSnapshot& job, BatchItem& item, const PictureSetup& setup,
            const RunHooks& hooks) {
  // Uses the caller's reason hook if it is set and the plain system checks otherwise; it is only
  // called on a failure.
  const auto unreadable = [&](const std::string& path) {
    return hooks.whyUnreadable ? hooks.whyUnreadable(path) : PlainUnreadable(path);
  };
  // Takes the sheet path only when sheet settings exist and the file is a sheet video; everything
  // else, including videos without sheet settings, is rendered.
  if (setup.sheet && app::IsSheetVideo(item.input.path)) {
    app::ContactSheet sheet = app::MakeContactSheet(item.input.path, *setup.sheet);
    if (sheet.picture == nullptr) {
      item.status = ItemStatus::kFailed;
      item.reason = "cannot make a contact sheet: " + sheet.error;
      return;
    }
    // There is no ImageSource for a sheet, so beforeWrite hooks receive a null source here.
    WriteResult(job, item, nullptr, sheet.picture, hooks);
    return;
  }
  std::unique_ptr<app::ImageSource> source = app::MakeImageSource(item.input.path);
  std::string reason;
  // The snapshot overload is used so that every worker applies the same job rather than the live
  // records.
  if (!PrepareSource(job, *source, setup, reason)) {
    item.status = ItemStatus::kFailed;
    item.reason = reason;
    return;
  }
  // Widened to 64 bits before multiplying, so that for example 50000 x 50000 = 2.5e9 does not
  // overflow. The check runs before RenderSource, so an oversized picture fails without being
  // rendered.
  const int64_t pixels = int64_t{source->info.width} * source->info.height;
  if (pixels > kMaxImagePixels) {
    item.status = ItemStatus::kFailed;
    item.reason = "too large (" + std::to_string(source->info.width) + " x " +
                  std::to_string(source->info.height) + " pixels)";
    return;
  }
  app::RenderStatus status = app::RenderStatus::kNothingToRender;
  DibImage* picture = app::RenderSource(job, *source, item.input.path, &status);
  // A null picture is reported as a read failure, with the reason found by the checks above.
  if (picture == nullptr) {
    item.status = ItemStatus::kFailed;
    item.reason = "cannot read the file: " + unreadable(item.input.path);
    return;
  }
  WriteResult(job, item, source.get(), picture, hooks);
}

}  // namespace

bool PrepareSource(app::ImageSource& source, const PictureSetup& setup, std::string& reason) {
  // Takes a fresh snapshot of the live records on each call.
  return PrepareSource(app::TakeJobSnapshot(), source, setup, reason);
}

bool PrepareSource(const app::JobSnapshot& job, app::ImageSource& source,
                   const PictureSetup& setup, std::string& reason) {
  // Each call resets the selection and refreshes the picture size before any of the setup is
  // applied.
  source.selected = 1;
  app::RefreshPictureSize(source);
  // A frame applies only to videos, and a still picture ignores it. Indices are 0-based, so with
  // 10 frames, 9 is the last and 10 fails.
  if (setup.frame && source.info.isVideo != 0) {
    if (*setup.frame >= source.info.frameCount) {
      reason = "no frame " + std::to_string(*setup.frame) + " (" +
               std::to_string(source.info.frameCount) + " frames)";
      return false;
    }
    source.frameIndex = *setup.frame;
  }
  // In the order the main window's controls act: the smart-crop switch, then each press
  // of the turn button (which recomputes the smart rectangle), then the manual frame.
  if (setup.smartCrop) {
    source.cropSelector = app::kCropSmart;
    app::ComputeSmartCrop(source, job);
  }
  // Each turn recomputes the smart rectangle even when smart crop is off, because a turn swaps the
  // picture's proportions. A turn count of zero or below does nothing.
  for (int32_t press = 0; press < setup.turns; ++press) {
    app::TurnRight(source);
    app::ComputeSmartCrop(source, job);
  }
  // The manual rectangle and the hand-adjusted smart rectangle are set last so they replace what
  // the turns computed; the smart one is used only with smart crop on.
  if (setup.crop) source.manualRect = *setup.crop;
  if (setup.smartCrop && setup.smartRect) source.smartRect = *setup.smartRect;
  return true;
}

bool PredictRenderedSize(const std::string& path, const PictureSetup& setup, int32_t* width,
                         int32_t* height) {
  // Takes a fresh snapshot of the live records on each call.
  return PredictRenderedSize(app::TakeJobSnapshot(), path, setup, width, height);
}

bool PredictRenderedSize(const app::JobSnapshot& job, const std::string& path,
                         const PictureSetup& setup, int32_t* width, int32_t* height) {
  if (setup.sheet && app::IsSheetVideo(path)) {
    // Videos with sheet settings are sized by the sheet layout alone.
    return app::PredictSheetSize(path, *setup.sheet, width, height);
  }
  std::unique_ptr<app::ImageSource> source = app::MakeImageSource(path);
  std::string reason;
  // A width or height of zero or below means the file's size could not be read.
  if (!PrepareSource(job, *source, setup, reason) || source->info.width <= 0 ||
      source->info.height <= 0) {
    return false;
  }
  const int32_t styleKind = job.styleKind;
  // Only the styles kind adds a frame; its size is taken out of the target before fitting and
  // added back afterwards.
  const bool framed = styleKind == imaging::kStyleKindStyles;
  const int32_t frameWidth = framed ? imaging::StyleFrameWidth(job.style) : 0;
  const int32_t frameHeight = framed ? imaging::StyleFrameHeight(job.style) : 0;

  // The picture's part the crop keeps, unturned.
  app::ImageSource unturned = *source;
  // The copy is set back to no turns so that the crop rectangle is measured in the picture's
  // stored orientation.
  app::SetQuarterTurns(unturned, 0);
  int32_t partWidth = unturned.info.width, partHeight = unturned.info.height;
  if (app::IsCropEffective(unturned)) {
    const imaging::PixelRect rect = imaging::ToPixelRect(app::GetSelectedCropRect(unturned),
                                                         unturned.info.width, unturned.info.height);
    // abs accepts rectangles whose corners come in either order.
    partWidth = std::abs(rect.x1 - rect.x0);
    partHeight = std::abs(rect.y1 - rect.y0);
  }
  const bool sideways = source->quarterTurns == 1 || source->quarterTurns == 3;
  int32_t w = partWidth, h = partHeight;
  if (job.resizeEnabled != 0) {
    // For example, a 1000x800 target with a 40x40 frame leaves a 960x760 box for the picture.
    int32_t boxWidth = job.target.width - frameWidth;
    int32_t boxHeight = job.target.height - frameHeight;
    if (!app::FillsBoxExactly(*source)) {
      app::ApplySizeLock(styleKind, job.sizeLockMode, &boxWidth, &boxHeight);
    }
    // The fit works on the unturned part, so the box is swapped for one or three quarter turns:
    // 960x760 becomes 760x960.
    if (sideways) std::swap(boxWidth, boxHeight);
    imaging::FittedSize fitted;
    // A frame as large as the target leaves a box under one pixel, which fails in the same way as
    // a fit that leaves no pixel.
    if (boxWidth < 1 || boxHeight < 1 ||
        !app::ResizedSize(*source, partWidth, partHeight, boxWidth, boxHeight, &fitted)) {
      return false;
    }
    w = fitted.width;
    h = fitted.height;
  }
  // The fitted size is turned back and then the frame is added: fitted 600x760 turned once gives
  // 760x600, and with a 40x40 frame the result is 800x640.
  if (sideways) std::swap(w, h);
  w += frameWidth;
  h += frameHeight;
  *width = w;
  *height = h;
  return true;
}

int32_t DefaultWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when the count is unknown, which gives one worker; the count is
  // capped at 256.
  return cores == 0 ? 1 : static_cast<int32_t>(std::min(cores, 256u));
}

BatchSummary RunBatch(std::vector<BatchItem>& plan, const PictureSetup& setup, int32_t workers,
                      const RunHooks& hooks, const std::atomic<bool>* stop) {
  return RunBatch(app::TakeJobSnapshot(), plan, setup, workers, hooks, stop);
}

BatchSummary RunBatch(const app::JobSnapshot& job, std::vector<BatchItem>& plan,
                      const PictureSetup& setup, int32_t workers, const RunHooks& hooks,
                      const std::atomic<bool>* stop) {
  // Only pending records run, so records skipped or failed during planning, and records already
  // done, are left as they are.
  std::vector<size_t> pending;
  for (size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].status == ItemStatus::kPending) pending.push_back(i);
  }
  const int64_t total = static_cast<int64_t>(pending.size());
  // fetch_add hands each pending position to exactly one worker, and positions are claimed in plan
  // order.
  std::atomic<size_t> next{0};
  std::mutex reportLock;
  int64_t finished = 0;
  const auto work = [&] {
    // The stop flag is read only before each claim, so a picture that has started is always
    // finished and written.
    while (stop == nullptr || !stop->load()) {
      const size_t at = next.fetch_add(1);
      if (at >= pending.size()) return;
      // Each worker touches only its own record; the job is shared and only read.
      BatchItem& item = plan[pending[at]];
      RunOne(job, item, setup, hooks);
      // The lock serialises the finished count and the progress calls, while RunOne itself runs
      // outside the lock so that workers render in parallel.
      std::lock_guard<std::mutex> hold(reportLock);
      ++finished;
      if (hooks.progress) hooks.progress(item, finished, total);
    }
  };
  // The thread count is limited to the number of pending records and is at least one. For example,
  // 8 workers with 3 pending records run 3 threads, and a workers value below 1 means the default
  // count.
  const int32_t count =
      std::max<int32_t>(1, std::min<int32_t>(workers < 1 ? DefaultWorkerCount() : workers,
                                             static_cast<int32_t>(std::max<int64_t>(total, 1))));
  std::vector<std::thread> threads;
  // The calling thread acts as the first worker, so only count - 1 threads are started.
  for (int32_t i = 1; i < count; ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();

  BatchSummary summary;
  for (BatchItem& item : plan) {
    // Records still pending here were never claimed because stop was set; they become skipped and
    // mark the run as stopped.
    if (item.status == ItemStatus::kPending) {
      item.status = ItemStatus::kSkipped;
      item.reason = "the batch was stopped before it";
      summary.stopped = true;
    }
    switch (item.status) {
      case ItemStatus::kDone:
        ++summary.done;
        break;
      case ItemStatus::kSkipped:
        ++summary.skipped;
        break;
      // Pending records were converted above, so only failed ones reach this case.
      default:
        ++summary.failed;
    }
  }
  return summary;
}

}  // namespace velmora::batch
