// Runs a planned batch: every picture is its own ImageSource with its own crop state,
// rendered by the same pipeline as a single render, by several workers at once, all
// with one snapshot of the job. The settings records may change while a batch runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/batch_plan.h"
#include "app/contact_sheet.h"
#include "app/image_source.h"
#include "app/job_snapshot.h"
#include "host/abi/dib_image.h"
#include "imaging/crop.h"

namespace velmora::batch {

// What the job does to each picture's own record, as the main window does to the
// opened picture: smart crop (a rectangle of the target's proportions for this
// picture's own proportions), quarter turns, the manual rectangle (fractions of the
// picture as displayed, after the turns) and a video's frame.
struct PictureSetup {
  bool smartCrop = false;
  int32_t turns = 0;
  std::optional<imaging::CropRect> crop;
  std::optional<imaging::CropRect> smartRect;  // the smart rectangle as adjusted by hand
  std::optional<int32_t> frame;
  // A contact sheet of each video instead of its rendered frame; other files are
  // rendered as ever.
  std::optional<app::SheetSettings> sheet;
};

// A record for the file with the job's crop state. False with `reason` when the job
// cannot apply to it (a frame a video does not have).
bool PrepareSource(const app::JobSnapshot& job, app::ImageSource& source,
                   const PictureSetup& setup, std::string& reason);
// The same for the job the records hold now (the window's own picture).
bool PrepareSource(app::ImageSource& source, const PictureSetup& setup, std::string& reason);

// The size the job's render of the file will have; false when the file's size cannot
// be read or the fit leaves no pixel.
bool PredictRenderedSize(const app::JobSnapshot& job, const std::string& path,
                         const PictureSetup& setup, int32_t* width, int32_t* height);
// The same for a snapshot of the records taken now.
bool PredictRenderedSize(const std::string& path, const PictureSetup& setup, int32_t* width,
                         int32_t* height);

struct RunHooks {
  // Called with each finished picture before it is written (on a worker thread), with
  // the source it was rendered from (null for a contact sheet); may change the picture
  // in place. True when the picture is to be written with its alpha (a PNG is then
  // written in its colour-with-alpha mode, for that write alone).
  std::function<bool(const BatchItem& item, const app::ImageSource* source, DibImage* picture)>
      beforeWrite;
  // Why a file gives no picture, or cannot be written (on a worker thread). Plain
  // system reasons when not set.
  std::function<std::string(const std::string& path)> whyUnreadable;
  std::function<std::string(const std::string& path)> whyUnwritable;
  // After each picture the run tried, one call at a time: the record, how many of the
  // run's pictures are finished and how many it has.
  std::function<void(const BatchItem& item, int64_t finished, int64_t total)> progress;
};

struct BatchSummary {
  int64_t done = 0;
  int64_t skipped = 0;
  int64_t failed = 0;
  bool stopped = false;  // the stop flag ended the run early
};

// One worker per core.
int32_t DefaultWorkerCount();

// Runs every pending record of `plan` with `workers` threads and fills in its outcome.
// Every worker renders `job`; the records are not read. Once `stop` is set, no further
// picture starts; pictures already started are finished and written, and the ones that
// never started are recorded as skipped. Writes are atomic, so a file is either whole
// or not there.
BatchSummary RunBatch(const app::JobSnapshot& job, std::vector<BatchItem>& plan,
                      const PictureSetup& setup, int32_t workers, const RunHooks& hooks,
                      const std::atomic<bool>* stop = nullptr);
// The same with a snapshot of the records taken at the start, on the calling thread.
BatchSummary RunBatch(std::vector<BatchItem>& plan, const PictureSetup& setup, int32_t workers,
                      const RunHooks& hooks, const std::atomic<bool>* stop = nullptr);

}  // namespace velmora::batch
