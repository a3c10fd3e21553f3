// Job files read by the desktop program: the settings they hold become the window's job,
// as `velmora-cli render --job` would take them, and the batch part comes back for the
// batch window.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "app/batch/batch_engine.h"
#include "app/batch/batch_plan.h"
#include "app/batch/file_lists.h"

namespace velmora::gui {

// What a job file says beyond the job settings it lays down.
struct LoadedJob {
  int32_t formatIndex = 0;    // the main window's format list: JPEG, GIF, PNG, BMP, TGA
  batch::PictureSetup setup;  // the crop state for the open picture
  std::string outputFolder;   // empty when the job names none
  bool recursive = false;
  batch::NamingRules naming;
  batch::ExistingPolicy ifExists = batch::ExistingPolicy::kRename;
  batch::ListKinds lists;
};

// Reads the job file and, when every setting in it can be used, makes it the job: the
// settings it leaves out go back to their defaults, as on the command line. False with
// `error` (naming the file and, where it is one, the setting) and nothing changed.
bool LoadJobFile(const QString& path, LoadedJob& loaded, QString& error);

}  // namespace velmora::gui
