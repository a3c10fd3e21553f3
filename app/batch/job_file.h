// Job files: the whole job (every setting of the main window and its dialogs, plus the
// batch options) as a versioned JSON document that both programs save and read:
//
//   {"velmora-job": 1,
//    "render": {"size": "200x150", "smart-crop": true, "quality": 90},
//    "batch": {"name": "{n:3}-{name}", "if-exists": "skip"}}
//
// Each section maps an option of velmora-cli (its long name without the dashes) to its
// value: text or a number for an option with a value, true for a switch that is on
// (false leaves it off). What an option accepts is what the command line accepts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::batch {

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
};

// False with `error` for a file that cannot be read, is no JSON, has no or a newer
// version, or holds an unknown key or a value of another kind (the key is named).
bool ReadJobFile(const std::string& path, JobDocument& job, std::string& error);

// The document's text.
std::string JobFileText(const JobDocument& job);

// Writes the document whole or not at all.
bool WriteJobFile(const std::string& path, const JobDocument& job, std::string& error);

}  // namespace velmora::batch
