// The job as one value: every setting a render reads, copied from the process-wide
// records at one moment. The records stay the window's working copy; each render takes
// a snapshot first and reads only the snapshot, so a batch keeps its own job while the
// window goes on changing the records, and no render thread ever reads a record.
#pragma once

#include <cstdint>
#include <memory>

#include "app/job_settings.h"
#include "host/abi/dib_image.h"
#include "host/image_file_services.h"
#include "imaging/sharpen.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::app {

struct JobSnapshot {
  TargetSize target;
  int32_t sizeLockMode = kBindBoth;
  int32_t resizeEnabled = 1;
  int32_t resampler = kResamplerArea;
  int32_t smartCropPlacement = kSmartCropCentre;
  imaging::SharpenSettings sharpen;
  int32_t styleKind = imaging::kStyleKindStyles;
  imaging::StyleSelection style;  // the style, its effects
  imaging::MaskSettings mask;     // its ninth word is the background of both kinds
  int32_t maskIndex = 0;
  // The mask prepared from maskIndex and the mask settings (null unless the job cuts by
  // a mask); shared, so that the window may prepare another while this job still
  // renders with it.
  std::shared_ptr<const DibImage> preparedMask;
  imaging::watermark::WatermarkSettings marks;  // logo, text and its date
  OutputFormatSettings output;
  // What the writer modules were last handed (their own settings records): a batch
  // writes with these whatever the window's settings dialogs hand over meanwhile.
  host::WriterSettings writers;
};

// Copies the records as they are now. Call it on the thread that changes them.
JobSnapshot TakeJobSnapshot();

}  // namespace velmora::app
