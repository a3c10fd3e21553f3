// What a batch will do, decided before anything is written: one record per input with
// its output path, the names made by the renaming rules, collisions refused, and the
// existing-file policy applied. Input files are never overwritten.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/batch/inputs.h"
#include "app/batch/naming.h"

namespace velmora::batch {

enum class ItemStatus { kPending, kDone, kSkipped, kFailed };

// "done", "skipped", "failed" ("pending" for one not yet run).
const char* StatusName(ItemStatus status);

struct BatchItem {
  int64_t index = 0;  // position in the whole collection (every shard agrees on it)
  InputItem input;
  std::string output;  // the path written; empty when there is none
  ItemStatus status = ItemStatus::kPending;
  std::string reason;  // why it was skipped or failed
  int32_t width = 0;   // of the written picture
  int32_t height = 0;
  int64_t bytes = 0;
};

enum class ExistingPolicy { kSkip, kOverwrite, kRename };

struct PlanOptions {
  std::string outputFolder;
  NamingRules naming;
  std::string extension = "jpg";
  ExistingPolicy ifExists = ExistingPolicy::kRename;
  int32_t shardIndex = 1;  // 1-based
  int32_t shardCount = 1;
};

// Whether a module reads the file's type (by its extension).
using ReadableTest = std::function<bool(const std::string& path)>;
// The size a picture will be written at; false when it cannot be told. Asked only when
// the name template holds {w} or {h}.
using SizeOracle = std::function<bool(const std::string& path, int32_t* width, int32_t* height)>;

// Fills `plan` with the records of this shard. False with `error` when two inputs would
// be written to one path (every collision is named). Files no module reads become
// skipped records; the counter counts only the pictures.
bool PlanBatch(const std::vector<InputItem>& inputs, const PlanOptions& options,
               const ReadableTest& readable, const SizeOracle& size, std::vector<BatchItem>& plan,
               std::string& error);

}  // namespace velmora::batch
