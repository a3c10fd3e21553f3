// The generated file lists of a batch, in its output folder: index.html (a grid of the
// results with their names and sizes, each linking to its source), manifest.csv and
// manifest.json (one record per input: source, output, width, height, bytes, status,
// reason). Each is written whole or not at all. A shard writes its lists under its own
// names (manifest-2-of-4.json, ...) and the shards' lists merge into one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/batch/batch_plan.h"

namespace velmora::batch {

struct ListKinds {
  bool html = true;
  bool csv = true;
  bool json = true;
};

// "html,csv,json" (any of them, in any order; "none" for none). False for another word.
bool ParseListKinds(const std::string& text, ListKinds& kinds, std::string& error);

// "" for a whole run, "-K-of-N" for shard K of N.
std::string ShardSuffix(int32_t index, int32_t count);

std::string ManifestCsv(const std::string& folder, const std::vector<BatchItem>& items);
std::string ManifestJson(const std::string& folder, const std::vector<BatchItem>& items);
std::string IndexHtml(const std::string& folder, const std::vector<BatchItem>& items);

// Writes the chosen lists into `folder`, each name followed by `suffix`. False with
// `error` naming the first list that could not be written.
bool WriteFileLists(const std::string& folder, const std::vector<BatchItem>& items,
                    const ListKinds& kinds, const std::string& suffix, std::string& error);

// Reads a manifest.json back (outputs become paths below `folder` again).
bool ReadManifestJson(const std::string& path, const std::string& folder,
                      std::vector<BatchItem>& items, std::string& error);

// Merges every shard's manifest-K-of-N.json in `folder` into the lists of one run,
// ordered as the whole collection was. False when a shard's manifest is missing or
// unreadable, or the shards disagree on N.
bool MergeShardLists(const std::string& folder, const ListKinds& kinds, std::string& error);

// Writes `text` to `path` so that readers never see half of it.
bool WriteWholeFile(const std::string& path, const std::string& text);

}  // namespace velmora::batch
