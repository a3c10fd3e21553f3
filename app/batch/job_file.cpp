/*
 * Reads and writes job files through the JSON reader. ReadJobFile loads the whole file, checks the
 * version key, then hands each of the two known sections to ReadSection, which keeps every setting
 * in file order with its kind and text. JobFileText rebuilds the text through SectionText, and
 * WriteJobFile stores it with WriteWholeFile.
 */
#include "app/batch/job_file.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/batch/file_lists.h"
#include "app/batch/json_value.h"

namespace velmora::batch {
namespace {

constexpr const char* kVersionKey = "velmora-job";

bool ReadSection(const JsonValue& section, const std::string& name, std::vector<JobSetting>& out,
                 std::string& error) {
  if (!section.IsObject()) {
    error = "\"" + name + "\" must hold an object of settings";
    return false;
  }
  for (const auto& [key, value] : section.Members()) {
    JobSetting setting{key, {}};
    if (value.IsString()) {
      setting.value = {JobValue::Kind::kText, value.Text()};
    } else if (value.IsNumber()) {
      // A number keeps the text it was written with, so "90" comes back as "90" rather than a
      // reformatted double.
      setting.value = {JobValue::Kind::kNumber, value.Text()};
    } else if (value.IsBool()) {
      setting.value = {JobValue::Kind::kSwitch, value.AsBool() ? "true" : "false"};
    } else {
      error = name + "." + key + ": takes text, a number, true or false";
      return false;
    }
    out.push_back(std::move(setting));
  }
  return true;
}

std::string SectionText(const std::vector<JobSetting>& settings) {
  std::string out = "{";
  for (size_t i = 0; i < settings.size(); ++i) {
    const JobSetting& setting = settings[i];
    out += i == 0 ? "\n    " : ",\n    ";
    out += JsonQuote(setting.key) + ": ";
    switch (setting.value.kind) {
      case JobValue::Kind::kText:
        out += JsonQuote(setting.value.text);
        break;
      case JobValue::Kind::kNumber:
        out += setting.value.text;
        break;
      case JobValue::Kind::kSwitch:
        // Any switch text other than "false" is written as true.
        out += setting.value.text == "false" ? "false" : "true";
        break;
    }
  }
  // An empty section is written as "{}"; otherwise the closing brace goes on its own line,
  // indented to the section.
  return out + (settings.empty() ? "}" : "\n  }");
}

}  // namespace

bool ReadJobFile(const std::string& path, JobDocument& job, std::string& error) {
  // Starts from an empty document, so a section absent from the file stays empty.
  job = JobDocument{};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the job file";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  JsonValue document;
  if (!ParseJson(text.str(), document, error)) return false;
  if (!document.IsObject()) {
    error = "a job file holds one JSON object";
    return false;
  }
  const JsonValue* version = document.Find(kVersionKey);
  // The version must be a whole number of at least 1: 1.5 fails because its floor is 1, and 0
  // fails the lower bound.
  if (version == nullptr || !version->IsNumber() || version->AsNumber() < 1 ||
      version->AsNumber() != std::floor(version->AsNumber())) {
    error = std::string("\"") + kVersionKey + "\" must give the file's version, 1";
    return false;
  }
  // Checked after the form, so a well-formed but newer version gets its own message.
  if (version->AsNumber() > kJobFileVersion) {
    error = "version " + version->Text() + " is newer than this program reads (" +
            std::to_string(kJobFileVersion) + ")";
    return false;
  }
  // Members come in file order; the parser has already refused a key given twice, so each section
  // is read at most once.
  for (const auto& [key, value] : document.Members()) {
    if (key == kVersionKey) continue;
    if (key == "render") {
      if (!ReadSection(value, key, job.render, error)) return false;
    } else if (key == "batch") {
      if (!ReadSection(value, key, job.batch, error)) return false;
    } else {
      error = "unknown key \"" + key + "\" (a job file holds \"render\" and \"batch\")";
      return false;
    }
  }
  return true;
}

std::string JobFileText(const JobDocument& job) {
  // Always writes the current version and both sections, even when one is empty.
  return std::string("{\n  \"") + kVersionKey + "\": " + std::to_string(kJobFileVersion) +
         ",\n  \"render\": " + SectionText(job.render) +
         ",\n  \"batch\": " + SectionText(job.batch) + "\n}\n";
}

bool WriteJobFile(const std::string& path, const JobDocument& job, std::string& error) {
  if (WriteWholeFile(path, JobFileText(job))) return true;
  error = "cannot write the job file " + path;
  return false;
}

}  // namespace velmora::batch
