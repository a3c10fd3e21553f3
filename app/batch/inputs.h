// The pictures of a batch: files, folders (their files in natural order, optionally
// with every folder below, keeping the tree), and list files (one path a line).
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace velmora::batch {

struct InputItem {
  std::string path;       // as it is opened
  std::string relative;   // its place in the collection: the name of a file given alone,
                          // the path below the folder that was given, the line of a list
  std::string subfolder;  // where its output goes below the output folder ("" or "a/b")
};

struct InputProblem {
  std::string path;
  std::string reason;
};

// Adds the files of one argument: a file, or a folder's files (with `recursive`, also
// those of every folder below, their subfolder kept). False when `path` names nothing.
bool AddInput(const std::string& path, bool recursive, std::vector<InputItem>& items,
              std::vector<InputProblem>& problems);

// Adds every path of a list (one a line; empty lines and lines starting with # are left
// out; a path relative to nothing is taken as it stands).
void AddListedInputs(std::istream& list, bool recursive, std::vector<InputItem>& items,
                     std::vector<InputProblem>& problems);

// Natural order of names: runs of digits compare by their value ("photo 2" before
// "photo 10"), letters without regard to case; names equal that way fall back to their
// bytes, so the order is total.
bool NaturalLess(const std::string& a, const std::string& b);

// The 64-bit FNV-1a hash of the relative path: the same on every machine.
uint64_t StableHash(const std::string& text);

// Whether the item belongs to shard `index` (1-based) of `count`.
bool InShard(const InputItem& item, int32_t index, int32_t count);

}  // namespace velmora::batch
