// The job a render or a batch does, laid onto the job settings from the command line's
// render options, and job files read into command-line options.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/batch/batch_engine.h"
#include "app/job/job_file.h"
#include "app/job/render_options.h"

namespace velmora::job {

// Sets every job setting the options name that is not about the opened picture: target
// size and binding, the resize switch, sharpening, style or mask, the output formats'
// settings and the watermarks. False with `error` when an index names nothing loaded.
bool ApplyJobSettings(const RenderOptions& options, std::string& error);

// Every job setting back to what the program starts with (the stored style selection
// of the installation folder included); the opened pictures stay.
void ResetJobToDefaults();

// What the options do to each opened picture: smart crop, turns, crop, a video's frame.
batch::PictureSetup PictureSetupFor(const RenderOptions& options);

// Checks one batch option's value ("--if-exists", "skip"); empty when it is fine.
using BatchOptionCheck =
    std::function<std::string(const std::string& name, const std::string& value)>;

// Replaces every "--job FILE" (before "--") by the options of the job file, put before
// all the other arguments so that those given beside it win. `command` is kForRender
// (the file's batch settings are then checked and left out) or kForBatch. False with
// `error` naming the file and the key at fault.
bool ExpandJobFiles(const std::vector<std::string>& args, uint32_t command,
                    const BatchOptionCheck& checkBatchOption, std::vector<std::string>& expanded,
                    std::string& error);

// The job document of options read by ReadCommandLine (their plain form), leaving out
// the options that are no setting of the job (--save-job, --merge, --job).
JobDocument JobFromOptions(const std::vector<std::string>& options);

}  // namespace velmora::job
