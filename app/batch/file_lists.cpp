/*
 * Writes and reads the lists that describe a finished batch: a CSV and a JSON manifest with one
 * row per record, and an HTML page showing each done picture with the failures in a table. Output
 * paths in every list are made relative to the output folder, and each list is written whole
 * through an atomic file. When a batch runs in shards, each shard's lists carry a -K-of-N suffix.
 * MergeShardLists reads all N JSON manifests back, sorts their records by index and writes
 * unsuffixed lists for the whole collection.
 */
#include "app/batch/file_lists.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/batch/json_quote.h"
#include "plugins/common/atomic_file.h"

namespace velmora::batch {
namespace {

// The output's path below the folder, as the lists show it.
std::string RelativeOutput(const std::string& folder, const std::string& output) {
  // An empty output stays empty, and an output outside the folder is returned as given; for
  // example, folder "out" with "out/a/b.jpg" gives "a/b.jpg".
  if (output.empty()) return "";
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  if (output.rfind(prefix, 0) == 0) return output.substr(prefix.size());
  return output;
}

std::string CsvField(const std::string& text) {
  // Quotes a field only when a comma, quote or line break would break the row, doubling each quote
  // inside it: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Escapes the characters that matter in text and in double-quoted attributes, which is how every
// attribute on the page is written.
std::string HtmlText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A path as a URL path: unreserved characters and "/" stay, the rest is %-escaped.
std::string UrlPath(const std::string& path) {
  std::string out;
  // Each byte outside the kept set becomes %XX, UTF-8 bytes included; for example, a space becomes
  // %20.
  for (const unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      char buffer[4];
      // Four bytes hold the percent sign, two hex digits and the terminator.
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

std::string AbsolutePath(const std::string& path) {
  char resolved[PATH_MAX];
  // Falls back to the path as given when realpath cannot resolve it, for example when the file no
  // longer exists.
  if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;
}

std::string SizeText(int64_t bytes) {
  char buffer[32];
  // Sizes under 1024 bytes are shown in B and larger ones in KB with one decimal, so 1536 gives
  // "1.5 KB"; no larger unit is used.
  if (bytes < 1024) return std::to_string(bytes) + " B";
  std::snprintf(buffer, sizeof buffer, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  return buffer;
}

}  // namespace

bool ParseListKinds(const std::string& text, ListKinds& kinds, std::string& error) {
  // The kinds are reset first, so a failed parse leaves none of them chosen.
  kinds = ListKinds{false, false, false};
  if (text == "none") return true;
  std::stringstream words(text);
  std::string word;
  bool any = false;
  // Each comma-separated word must be one of the three names, so an empty word such as the middle
  // of "html,,csv" is rejected; an empty text yields no word and fails below.
  while (std::getline(words, word, ',')) {
    if (word == "html")
      kinds.html = true;
    else if (word == "csv")
      kinds.csv = true;
    else if (word == "json")
      kinds.json = true;
    else {
      error = "--list takes html, csv and json separated by commas, or none";
      return false;
    }
    any = true;
  }
  if (!any) {
    error = "--list takes html, csv and json separated by commas, or none";
    return false;
  }
  return true;
}

std::string ShardSuffix(int32_t index, int32_t count) {
  // For example, index 2 of 5 gives "-2-of-5", and a single shard gives no suffix.
  if (count <= 1) return "";
  return "-" + std::to_string(index) + "-of-" + std::to_string(count);
}

std::string ManifestCsv(const std::string& folder, const std::vector<BatchItem>& items) {
  std::string out = "index,source,output,width,height,bytes,status,reason\n";
  for (const BatchItem& item : items) {
    // The status name is written unquoted, since none of the names holds a comma.
    out += std::to_string(item.index) + "," + CsvField(item.input.path) + "," +
           CsvField(RelativeOutput(folder, item.output)) + "," + std::to_string(item.width) + "," +
           std::to_string(item.height) + "," + std::to_string(item.bytes) + "," +
           StatusName(item.status) + "," + CsvField(item.reason) + "\n";
  }
  return out;
}

std::string ManifestJson(const std::string& folder, const std::vector<BatchItem>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    const BatchItem& item = items[i];
    // Each separator is written before its record, so the last record has no trailing comma.
    out += i == 0 ? "\n" : ",\n";
    out += "  {\"index\": " + std::to_string(item.index) +
           ", \"source\": " + JsonQuote(item.input.path) +
           ", \"relative\": " + JsonQuote(item.input.relative) +
           ", \"output\": " + JsonQuote(RelativeOutput(folder, item.output)) +
           ", \"width\": " + std::to_string(item.width) +
           ", \"height\": " + std::to_string(item.height) +
           ", \"bytes\": " + std::to_string(item.bytes) + ", \"status\": \"" +
           StatusName(item.status) + "\", \"reason\": " + JsonQuote(item.reason) + "}";
  }
  out += items.empty() ? "]\n" : "\n]\n";
  return out;
}

std::string IndexHtml(const std::string& folder, const std::vector<BatchItem>& items) {
  std::string grid, failures;
  int64_t shown = 0;
  for (const BatchItem& item : items) {
    const std::string output = RelativeOutput(folder, item.output);
    if (item.status == ItemStatus::kDone) {
      ++shown;
      // The link opens the input through its absolute file URL, while the image loads the output
      // relative to the page, which is written in the output folder.
      grid += "<figure><a href=\"file://" + HtmlText(UrlPath(AbsolutePath(item.input.path))) +
              "\"><img src=\"" + HtmlText(UrlPath(output)) + "\" width=\"" +
              std::to_string(item.width) + "\" height=\"" + std::to_string(item.height) +
              "\" loading=\"lazy\" alt=\"" + HtmlText(output) + "\"></a><figcaption>" +
              HtmlText(output) + "<br>" + std::to_string(item.width) + " &times; " +
              std::to_string(item.height) + ", " + SizeText(item.bytes) +
              "</figcaption></figure>\n";
    } else if (item.status == ItemStatus::kFailed) {
      failures += "<tr><td>" + HtmlText(item.input.path) + "</td><td>" + HtmlText(item.reason) +
                  "</td></tr>\n";
    }
  }
  std::string out =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Pictures</title>\n"
      "<style>body{font-family:sans-serif;background:#416cad;color:#fff}"
      "main{display:flex;flex-wrap:wrap;gap:12px}figure{margin:0;padding:8px;"
      "background:#fff;color:#222;text-align:center;font-size:12px}"
      "img{display:block;margin:0 auto 4px;max-width:100%;height:auto}"
      "table{background:#fff;color:#222;border-collapse:collapse}"
      "td{border:1px solid #999;padding:2px 6px}</style></head>\n<body>\n<h1>" +
      std::to_string(shown) + " pictures</h1>\n<main>\n" + grid + "</main>\n";
  if (!failures.empty()) {
    out += "<h2>Failed</h2>\n<table>\n" + failures + "</table>\n";
  }
  return out + "</body></html>\n";
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
  plugin::AtomicFile file(path);
  // Returns true only when the file opens, every byte is written and the commit succeeds.
  return file.IsOpen() && file.Write(text.data(), text.size()) && file.Commit();
}

bool WriteFileLists(const std::string& folder, const std::vector<BatchItem>& items,
                    const ListKinds& kinds, const std::string& suffix, std::string& error) {
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const auto write = [&](const std::string& name, const std::string& text) {
    if (WriteWholeFile(base + name, text)) return true;
    error = "cannot write " + base + name;
    return false;
  };
  // Stops at the first list that cannot be written and leaves the error naming it; lists written
  // before that point are kept.
  if (kinds.csv && !write("manifest" + suffix + ".csv", ManifestCsv(folder, items))) return false;
  if (kinds.json && !write("manifest" + suffix + ".json", ManifestJson(folder, items))) {
    return false;
  }
  if (kinds.html && !write("index" + suffix + ".html", IndexHtml(folder, items))) return false;
  return true;
}

bool ReadManifestJson(const std::string& path, const std::string& folder,
                      std::vector<BatchItem>& items, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  using Json = nlohmann::json;
  // Parses without throwing, so a malformed document comes back marked as discarded.
  const Json document = Json::parse(text.str(), nullptr, false);
  if (document.is_discarded()) {
    error = path + ": not JSON";
    return false;
  }
  if (!document.is_array()) {
    error = path + ": not a list of records";
    return false;
  }
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  // Records are appended to items, so several manifests accumulate into one vector. A bad record
  // fails the whole call, and the records before it stay appended.
  for (const Json& record : document) {
    const auto member = [&](const char* key) -> const Json* {
      if (!record.is_object()) return nullptr;
      const auto found = record.find(key);
      return found == record.end() ? nullptr : &*found;
    };
    const Json* index = member("index");
    const Json* source = member("source");
    const Json* status = member("status");
    if (index == nullptr || !index->is_number() || source == nullptr || !source->is_string() ||
        status == nullptr || !status->is_string()) {
      error = path + ": a record without index, source or status";
      return false;
    }
    BatchItem item;
    item.index = index->get<int64_t>();
    item.input.path = source->get<std::string>();
    const auto text = [&](const char* key) {
      const Json* value = member(key);
      return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
    };
    const auto number = [&](const char* key) {
      const Json* value = member(key);
      return value != nullptr && value->is_number() ? value->get<int64_t>() : int64_t{0};
    };
    item.input.relative = text("relative");
    const std::string output = text("output");
    // The stored relative output is joined back under the folder, which reverses RelativeOutput
    // for outputs inside it.
    item.output = output.empty() ? "" : base + output;
    item.width = static_cast<int32_t>(number("width"));
    item.height = static_cast<int32_t>(number("height"));
    item.bytes = number("bytes");
    item.reason = text("reason");
    const std::string name = status->get<std::string>();
    // Any other status name reads as pending.
    item.status = name == "done"      ? ItemStatus::kDone
                  : name == "skipped" ? ItemStatus::kSkipped
                  : name == "failed"  ? ItemStatus::kFailed
                                      : ItemStatus::kPending;
    items.push_back(std::move(item));
  }
  return true;
}

bool MergeShardLists(const std::string& folder, const ListKinds& kinds, std::string& error) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    error = folder + ": cannot be read";
    return false;
  }
  std::map<int32_t, std::string> shards;  // K -> file name
  int32_t count = 0;
  while (const dirent* entry = readdir(dir)) {
    int k = 0, n = 0, used = 0;
    const std::string name = entry->d_name;
    // The %n count must equal the name's length, so "manifest-1-of-2.json.bak" does not match; K
    // must also lie between 1 and N.
    if (std::sscanf(name.c_str(), "manifest-%d-of-%d.json%n", &k, &n, &used) == 2 &&
        static_cast<size_t>(used) == name.size() && k >= 1 && k <= n) {
      // All shard manifests must agree on N.
      if (count != 0 && n != count) {
        closedir(dir);
        error = folder + ": manifests of shards of " + std::to_string(count) + " and of " +
                std::to_string(n);
        return false;
      }
      count = n;
      shards[k] = name;
    }
  }
  closedir(dir);
  if (count == 0) {
    error = folder + ": no shard manifests (manifest-K-of-N.json) to merge";
    return false;
  }
  std::vector<BatchItem> items;
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  // Every K from 1 to N must be present, and the manifests are read in K order.
  for (int32_t k = 1; k <= count; ++k) {
    if (shards.count(k) == 0) {
      error = folder + ": manifest" + ShardSuffix(k, count) + ".json is missing";
      return false;
    }
    if (!ReadManifestJson(base + shards[k], folder, items, error)) return false;
  }
  // The stable sort by index restores collection order, and records with equal indices keep their
  // shard order.
  std::stable_sort(items.begin(), items.end(),
                   [](const BatchItem& a, const BatchItem& b) { return a.index < b.index; });
  // The merged lists are written without a suffix.
  return WriteFileLists(folder, items, kinds, "", error);
}

}  // namespace velmora::batch
