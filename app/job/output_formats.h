// The job's code names the output formats' table from here; the table itself is the
// core's (app/output_formats.h), which the render pipeline asks as well.
#pragma once

#include "app/output_formats.h"

namespace velmora::job {

using app::AlphaChoice;
using app::AlphaRule;
using app::FindOutputFormat;
using app::KeepsAlpha;
using app::OutputFormat;
using app::OutputFormatOfPath;
using app::OutputFormats;
using app::SettingsDialog;
using app::WindowFormat;
using app::WindowFormatCount;
using app::WriterSettings;

}  // namespace velmora::job
