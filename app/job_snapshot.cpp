#include "app/job_snapshot.h"

#include "imaging/styles/mask_render.h"

namespace velmora::app {

JobSnapshot TakeJobSnapshot() {
  JobSnapshot job;
  job.target = *GetTargetSize();
  job.sizeLockMode = *GetSizeLockMode();
  job.resizeEnabled = *GetResizeEnabled();
  job.resampler = *GetResampler();
  job.smartCropPlacement = *GetSmartCropPlacement();
  job.sharpen = *GetSharpenSettings();
  job.styleKind = *imaging::GetStyleKind();
  job.style = *imaging::GetStyleSelection();
  job.mask = *imaging::GetMaskSettings();
  job.maskIndex = *imaging::GetMaskIndex();
  // The mask picture is read on the first look, so only a job that cuts by it looks.
  if (job.styleKind == imaging::kStyleKindMasks && job.maskIndex != 0) {
    job.preparedMask = imaging::SharedPreparedMask();
  }
  job.marks = *imaging::watermark::GetWatermarkSettings();
  job.output = *GetOutputFormatSettings();
  job.writers = host::HandedWriterSettings();
  return job;
}

}  // namespace velmora::app
