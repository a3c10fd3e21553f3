// The job document of the settings as they are: what the desktop program saves as a job
// file. Every setting a job file can hold is written, so that reading it back gives the
// same job whatever the reader's defaults.
#pragma once

#include "app/image_source.h"
#include "app/job/job_file.h"

namespace velmora::job {

// The render settings of the job records, and the crop state of `source` (smart crop,
// quarter turns, the manual rectangle, a video's frame) when one is given.
JobDocument JobFromSettings(const app::ImageSource* source);

}  // namespace velmora::job
