/*
 * Turns the input list into output records in two passes over the whole collection. The first pass
 * gives each readable input a counter value and a name from the naming rules, joined under the
 * output folder and its subfolder; the second refuses any two inputs that map to one path. Only
 * after that are this shard's records checked against the disk under the existing-file policy,
 * which may rename, skip or fail them, before they are copied into the plan. Inputs are recognised
 * by device and inode, so an output reached through another path still counts as an input.
 */
#include "app/batch/batch_plan.h"

#include <sys/stat.h>

#include <map>
#include <set>
#include <utility>

namespace velmora::batch {
namespace {

using FileIdentity = std::pair<dev_t, ino_t>;

// An empty folder gives the name alone, and a trailing slash is not doubled.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// "photo_2.jpg", "photo_3.jpg", ... the first that neither exists nor is planned.
std::string UniqueName(const std::string& path, const std::set<std::string>& planned) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot counts as the start of an extension only after the last slash, so "a.b/photo" becomes
  // "a.b/photo_2".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot) : "";
  for (int64_t k = 2;; ++k) {
    std::string candidate = stem + "_" + std::to_string(k) + extension;
    struct stat facts {};
    // Checks both the planned set and the disk; lstat means that a dangling symbolic link still
    // counts as a taken name.
    if (planned.count(candidate) == 0 && lstat(candidate.c_str(), &facts) != 0) return candidate;
  }
}

}  // namespace

const char* StatusName(ItemStatus status) {
  switch (status) {
    case ItemStatus::kDone:
      return "done";
    case ItemStatus::kSkipped:
      return "skipped";
    case ItemStatus::kFailed:
      return "failed";
    case ItemStatus::kPending:
      break;
  }
  return "pending";
}

bool PlanBatch(const std::vector<InputItem>& inputs, const PlanOptions& options,
               const ReadableTest& readable, const SizeOracle& size, std::vector<BatchItem>& plan,
               std::string& error) {
  // The plan is cleared first, so a call that fails leaves it empty.
  plan.clear();
  const bool needsSize = NameTemplateUsesSize(options.naming.nameTemplate);

  // Names for the whole collection, so that every shard finds the same collisions and
  // gives the same counter values.
  std::vector<BatchItem> all;
  all.reserve(inputs.size());
  std::set<FileIdentity> inputFiles;
  int64_t pictures = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    BatchItem item;
    item.index = static_cast<int64_t>(i);
    item.input = inputs[i];
    struct stat facts {};
    // Every input's identity is recorded, unreadable ones too, so that none of them can be
    // overwritten; an input that stat cannot find records nothing.
    if (stat(item.input.path.c_str(), &facts) == 0) inputFiles.insert({facts.st_dev, facts.st_ino});
    if (!readable(item.input.path)) {
      item.status = ItemStatus::kSkipped;
      item.reason = "no module reads files of this type";
      all.push_back(std::move(item));
      continue;
    }
    NameFacts nameFacts;
    nameFacts.sourcePath = item.input.path;
    // pictures counts only readable inputs, so with start 1 and step 2 the readable inputs get 1,
    // 3 and 5 whatever skipped files lie between them.
    nameFacts.counter = options.naming.counterStart + options.naming.counterStep * pictures++;
    // Only this shard's pictures are looked at for their size; the others need a name
    // only to find collisions, which a size cannot cause when the rest of the name differs.
    if (needsSize && InShard(item.input, options.shardIndex, options.shardCount) &&
        !size(item.input.path, &nameFacts.width, &nameFacts.height)) {
      item.status = ItemStatus::kFailed;
      item.reason = "the picture's size cannot be read";
      all.push_back(std::move(item));
      continue;
    }
    const std::string name = ExpandName(options.naming, nameFacts);
    // These names would stand for the folder itself or its parent.
    if (name.empty() || name == "." || name == "..") {
      item.status = ItemStatus::kFailed;
      item.reason = "the name template gives an empty name";
    } else {
      item.output =
          Join(Join(options.outputFolder, item.input.subfolder), name + "." + options.extension);
    }
    all.push_back(std::move(item));
  }

  // Two inputs to one path is the user's mistake; nothing is written then. (With {w}
  // or {h} only this shard's names are known.)
  {
    std::map<std::string, const BatchItem*> first;
    std::string collisions;
    int count = 0;
    for (const BatchItem& item : all) {
      if (item.output.empty()) continue;
      // Other shards' names were built without sizes and could collide falsely, so with a size in
      // the template they are left out of the check.
      if (needsSize && !InShard(item.input, options.shardIndex, options.shardCount)) continue;
      auto [at, inserted] = first.emplace(item.output, &item);
      if (inserted) continue;
      // Every collision is counted, but only the first ten are listed in the error.
      if (++count <= 10) {
        collisions += "\n  " + at->second->input.path + " and " + item.input.path +
                      " both become " + item.output;
      }
    }
    if (count > 0) {
      error = "the name template gives " + std::to_string(count) + " name collision" +
              (count == 1 ? "" : "s") + collisions;
      if (count > 10) error += "\n  ...";
      return false;
    }
  }

  // planned holds the outputs of every shard, so a renamed output also avoids names that other
  // shards will write.
  std::set<std::string> planned;
  for (const BatchItem& item : all) {
    if (!item.output.empty()) planned.insert(item.output);
  }
  for (BatchItem& item : all) {
    if (!InShard(item.input, options.shardIndex, options.shardCount)) continue;
    if (item.status == ItemStatus::kPending) {
      struct stat facts {};
      // stat follows links, so an output that is a link to an input is seen as that input.
      if (stat(item.output.c_str(), &facts) == 0) {
        const bool isInput = inputFiles.count({facts.st_dev, facts.st_ino}) != 0;
        // Renaming also applies when the existing file is an input or a folder, so the input stays
        // untouched.
        if (options.ifExists == ExistingPolicy::kRename) {
          planned.erase(item.output);
          item.output = UniqueName(item.output, planned);
          planned.insert(item.output);
        } else if (options.ifExists == ExistingPolicy::kSkip) {
          item.status = ItemStatus::kSkipped;
          item.reason = isInput ? "the output would be an input file" : "the output exists";
        } else if (isInput) {
          item.status = ItemStatus::kFailed;
          item.reason = "the output would overwrite an input file";
        } else if (S_ISDIR(facts.st_mode)) {
          item.status = ItemStatus::kFailed;
          item.reason = "a folder is in the way of the output";
        }
      }
    }
    plan.push_back(std::move(item));
  }
  return true;
}

}  // namespace velmora::batch
