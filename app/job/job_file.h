// Job files: the whole job (every setting of the main window and its dialogs, plus the
// batch options) as a versioned JSON document that both programs save and read:
//
//   {"velmora-job": 1,
//    "render": {"size": "200x150", "smart-crop": true, "quality": 90},
//    "batch": {"name": "{n:3}-{name}", "if-exists": "skip"},
//    "window": {"x": 40, "y": 30}}
//
// Each section maps an option of velmora-cli (its long name without the dashes) to its
// value: text or a number for an option with a value, true for a switch that is on
// (false leaves it off). What an option accepts is what the command line accepts.
// "window" is the desktop program's own part (where its window was, the last folders):
// the job it keeps between runs has it, `Save Job...` leaves it out and the command
// line passes over it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::job {

inline constexpr int32_t kJobFileVersion = 1;

struct JobValue {
  enum class Kind { kText, kNumber, kSwitch };
  Kind kind = Kind::kText;
  std::string text;  // the text or number as written; for a switch, "true" or "false"
};

struct JobSetting {
  std::string key;
  JobValue value;
};

struct JobDocument {
  std::vector<JobSetting> render;
  std::vector<JobSetting> batch;
  std::vector<JobSetting> window;
  bool newerVersion = false;  // set by a read refused for its version
};

// As ReadJobFile, from the document's text.
bool ParseJobText(const std::string& text, JobDocument& job, std::string& error);

// False with `error` for a file that cannot be read, is no JSON, has no or a newer
// version, or holds an unknown key or a value of another kind (the key is named).
bool ReadJobFile(const std::string& path, JobDocument& job, std::string& error);

// Where the desktop program keeps the job between runs: "Velmora Job.json" beside the
// registry stand-in file.
std::string KeptJobPath();

// Moves a file that cannot be used out of the way ("NAME.unusable", then
// "NAME.unusable-2" ...), so that it is neither read again nor overwritten. The new
// name, or empty with `error`.
std::string SetAsideFile(const std::string& path, std::string& error);

// The document's text.
std::string JobFileText(const JobDocument& job);

// Writes the document whole or not at all (a temporary file renamed over `path`).
bool WriteJobFile(const std::string& path, const JobDocument& job, std::string& error);

}  // namespace velmora::job
