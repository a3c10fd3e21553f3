/*
 * Reads and writes job documents as JSON. ReadJobFile checks the path and size, then hands the
 * text to ParseJobText. That parses strictly through ParseStrict, checks the version key and sorts
 * the top-level keys into the render, batch and window sections with ReadSection. JobFileText
 * builds the text back by hand with SectionText, quoting a value by its kind, and WriteJobFile
 * writes it through batch::WriteWholeFile.
 */
#include "app/job/job_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "app/batch/file_lists.h"
#include "app/batch/json_quote.h"
#include "app/registry.h"

namespace velmora::job {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kVersionKey = "velmora-job";
// A job file is a few kilobytes; anything far larger is no job file.
constexpr std::streamoff kMaxJobFileBytes = 4 << 20;
// Compared against the depth the parser reports to the callback; the first event past it records a
// fault.
constexpr int kMaxDepth = 64;

// The library's message as "line 3: what is wrong (column 7)".
std::string ParseMessage(const std::exception& e) {
  std::string text = e.what();
  const size_t at = text.find(" at line ");
  const size_t comma = text.find(", column ", at == std::string::npos ? 0 : at);
  const size_t colon = text.find(": ", comma == std::string::npos ? 0 : comma);
  if (at == std::string::npos || comma == std::string::npos || colon == std::string::npos) {
    // Without that position, only the prefix up to the first "] " is dropped.
    if (const size_t end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
    return text;
  }
  return "line " + text.substr(at + 9, comma - at - 9) + ": " + text.substr(colon + 2) +
         " (column " + text.substr(comma + 9, colon - comma - 9) + ")";
}

// Strict JSON: a repeated key or a document nested past kMaxDepth is refused, where the
// library would keep the last key or recurse on.
bool ParseStrict(const std::string& text, Json& document, std::string& error) {
  // One key set per open object, so a key may repeat across objects but not within one.
  std::vector<std::set<std::string>> keys;
  std::string fault;
  const Json::parser_callback_t check = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (!fault.empty()) return false;
    if (depth > kMaxDepth) {
      fault = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    switch (event) {
      case Json::parse_event_t::object_start:
        keys.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!keys.empty()) keys.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second) {
          fault = "the key \"" + parsed.get<std::string>() + "\" is given twice";
          return false;
        }
        break;
      default:
        break;
    }
    return true;
  };
  try {
    document = Json::parse(text, check);
  } catch (const Json::exception& e) {
    // A fault recorded before the throw explains more than the library's message, so it wins.
    error = fault.empty() ? ParseMessage(e) : fault;
    return false;
  }
  // A callback returning false makes the library drop that value rather than throw, so a parse can
  // finish with a fault recorded.
  if (!fault.empty()) {
    error = fault;
    return false;
  }
  return true;
}

bool ReadSection(const Json& section, const std::string& name, std::vector<JobSetting>& out,
                 std::string& error) {
  if (!section.is_object()) {
    error = "\"" + name + "\" must hold an object of settings";
    return false;
  }
  // Members come in file order, since the document is ordered_json. A number keeps its dumped
  // text, so 90 stays "90". Null, arrays and objects are refused, with the section and key named.
  for (const auto& [key, value] : section.items()) {
    JobSetting setting{key, {}};
    if (value.is_string()) {
      setting.value = {JobValue::Kind::kText, value.get<std::string>()};
    } else if (value.is_number()) {
      setting.value = {JobValue::Kind::kNumber, value.dump()};
    } else if (value.is_boolean()) {
      setting.value = {JobValue::Kind::kSwitch, value.get<bool>() ? "true" : "false"};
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
    out += batch::JsonQuote(setting.key) + ": ";
    switch (setting.value.kind) {
      case JobValue::Kind::kText:
        out += batch::JsonQuote(setting.value.text);
        break;
      case JobValue::Kind::kNumber:
        out += setting.value.text;
        break;
      case JobValue::Kind::kSwitch:
        // Only the text "false" writes false; any other switch text writes true.
        out += setting.value.text == "false" ? "false" : "true";
        break;
    }
  }
  return out + (settings.empty() ? "}" : "\n  }");
}

}  // namespace

bool ParseJobText(const std::string& text, JobDocument& job, std::string& error) {
  // Cleared first so a refused document leaves no sections from an earlier read.
  job = JobDocument{};
  Json document;
  if (!ParseStrict(text, document, error)) return false;
  if (!document.is_object()) {
    error = "a job file holds one JSON object";
    return false;
  }
  const auto version = document.find(kVersionKey);
  // The version must be a JSON integer of at least 1, so "1" or 1.5 is refused.
  if (version == document.end() || !version->is_number_integer() || version->get<int64_t>() < 1) {
    error = std::string("\"") + kVersionKey + "\" must give the file's version, 1";
    return false;
  }
  if (version->get<int64_t>() > kJobFileVersion) {
    job.newerVersion = true;
    error = "version " + version->dump() + " is newer than this program reads (" +
            std::to_string(kJobFileVersion) + ")";
    return false;
  }
  // Any top-level key besides the version and the three sections refuses the whole document.
  for (const auto& [key, value] : document.items()) {
    if (key == kVersionKey) continue;
    if (key == "render") {
      if (!ReadSection(value, key, job.render, error)) return false;
    } else if (key == "batch") {
      if (!ReadSection(value, key, job.batch, error)) return false;
    } else if (key == "window") {
      if (!ReadSection(value, key, job.window, error)) return false;
    } else {
      error = "unknown key \"" + key + "\" (a job file holds \"render\", \"batch\" and \"window\")";
      return false;
    }
  }
  return true;
}

bool ReadJobFile(const std::string& path, JobDocument& job, std::string& error) {
  job = JobDocument{};
  std::error_code ignored;
  // A directory or other non-file gets its own message; a missing path falls through to the open,
  // which fails.
  if (std::filesystem::exists(path, ignored) && !std::filesystem::is_regular_file(path, ignored)) {
    error = "cannot read the job file: it is no file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the job file";
    return false;
  }
  in.seekg(0, std::ios::end);
  // The size is checked at the end of the stream before anything is read, then the stream is
  // rewound to the start.
  if (in.tellg() > kMaxJobFileBytes) {
    error = "larger than a job file can be (4 MiB)";
    return false;
  }
  in.seekg(0);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    error = "cannot read the job file";
    return false;
  }
  return ParseJobText(text.str(), job, error);
}

std::string JobFileText(const JobDocument& job) {
  std::string text =
      std::string("{\n  \"") + kVersionKey + "\": " + std::to_string(kJobFileVersion) +
      ",\n  \"render\": " + SectionText(job.render) + ",\n  \"batch\": " + SectionText(job.batch);
  // Render and batch are written even when empty; window only when it holds settings.
  if (!job.window.empty()) text += ",\n  \"window\": " + SectionText(job.window);
  return text + "\n}\n";
}

std::string KeptJobPath() {
  const std::string registry = app::RegistryFilePath();
  const size_t slash = registry.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : registry.substr(0, slash);
  return folder + "/Velmora Job.json";
}

std::string SetAsideFile(const std::string& path, std::string& error) {
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = path + ".unusable" + (n == 1 ? "" : "-" + std::to_string(n));
    // A name already in use is skipped, so nothing is overwritten. A failed rename stops the
    // search and returns empty with the system's message.
    if (std::ifstream(aside).good()) continue;
    if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
    error = std::strerror(errno);
    return "";
  }
  error = "too many files set aside already";
  return "";
}

bool WriteJobFile(const std::string& path, const JobDocument& job, std::string& error) {
  if (batch::WriteWholeFile(path, JobFileText(job))) return true;
  error = "cannot write the job file " + path;
  return false;
}

}  // namespace velmora::job
