// Job files read by the desktop program: the settings they hold become the window's job,
// as `velmora-cli render --job` would take them, and the batch part comes back for the
// batch window.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/batch_engine.h"
#include "app/batch/batch_plan.h"
#include "app/batch/file_lists.h"
#include "app/job/job_file.h"
#include "imaging/crop.h"

namespace velmora::gui {

// What a job file says beyond the job settings it lays down.
struct LoadedJob {
  int32_t formatIndex = 0;    // the main window's format list: JPEG, GIF, PNG, BMP, TGA
  batch::PictureSetup setup;  // the crop state for the open picture
  std::string outputFolder;   // empty when the job names none
  bool recursive = false;
  bool sheets = false;  // a contact sheet of each video
  batch::NamingRules naming;
  batch::ExistingPolicy ifExists = batch::ExistingPolicy::kRename;
  batch::ListKinds lists;
  std::vector<job::JobSetting> window;  // the window's own part, as the file holds it
};

// The window's own part of a kept job: where it was and what it remembers that the
// command line has no use for.
struct WindowPart {
  std::optional<int32_t> x, y, width, height;
  std::string picture;                        // the picture open when the window closed
  std::optional<imaging::CropRect> handCrop;  // drawn by hand, waiting while Smart-Cropping is on
  std::string openFolder, saveFolder, logoFolder;
  bool proportionLock = true;
  bool maskByHeight = false, maskByWidth = false, maskCut = false;  // the masks dialog's
  bool liveUpdate = true;                                           // the watermarks dialog's
};

// The window part of a job file; false with `error` naming the key for an unknown key
// or a value of another kind.
bool ReadWindowPart(const std::vector<job::JobSetting>& settings, WindowPart& part,
                    std::string& error);

// The window part as a job file holds it.
std::vector<job::JobSetting> WindowPartSettings(const WindowPart& part);

// Reads the job file and, when every setting in it can be used, makes it the job: the
// settings it leaves out go back to their defaults, as on the command line. False with
// `error` (naming the file and, where it is one, the setting) and nothing changed.
bool LoadJobFile(const QString& path, LoadedJob& loaded, QString& error);

}  // namespace velmora::gui
