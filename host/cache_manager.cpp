/*
 * Builds one Cache per row of a configuration table and finds each by id through a thousand-entry
 * index. The index maps an id to the cache's position in the owned list, and -1 marks an id
 * without a cache.
 */
#include "host/cache_manager.h"

namespace velmora::host {

const CacheConfiguration* CacheConfigurationTable() {
  static const CacheConfiguration table[] = {
      {16, "Browser_Info", 30},
      {32, "Input_Frame_Preview", 250},
      {33, "Input_Frame_Render", 30},
      {34, "Input_Video_File", 1.5f},
      {35, "Input_Audio_File", 1.5f},
      {51, "Output_Frame_Preview", 100},
      {50, "Output_Frame_Render", 30},
      {49, "Output_Stream_Preview", 30},
      {48, "Output_Stream_Render", 30},
      {80, "AFT_Font", 1},
      {81, "AFT_Input_Spline", 3},
      {82, "AFT_Input_3D", 8},
      {83, "AFT_PCS\t", 10},
      {84, "AFT_PCS_Eff", 10},
      {85, "AFT_Mesh", 20},
      {86, "AFT_Mesh_Eff", 20},
      {-1, "", 0},
  };
  return table;
}

CacheManager::CacheManager(const CacheConfiguration* table) {
  index_.fill(-1);
  for (const CacheConfiguration* row = table; row && row->id != -1; ++row) {
    int32_t id = row->id;
    // Only the -1 row ends the table, so this branch sees ids of 0, below -1 or above 999. When
    // every slot from 256 to 999 is taken, the row makes no cache.
    if (id < 1 || id > 999) {
      // A row without a usable id takes the first free one from 256 up.
      id = -1;
      for (int32_t free = 256; free <= 999; ++free) {
        if (index_[free] == -1) {
          id = free;
          break;
        }
      }
      if (id == -1) continue;
    }
    auto cache = std::make_unique<Cache>();
    cache->Configure(id, row->name, row->budgetMiB);
    // A repeated id points the index at the later cache.
    index_[id] = static_cast<int32_t>(caches_.size());
    caches_.push_back(std::move(cache));
  }
}

Cache* CacheManager::CacheById(int32_t id) const {
  // The range check runs before the lock, so ids outside 1..999 never touch the index.
  if (id <= 0 || id >= static_cast<int32_t>(index_.size())) return nullptr;
  std::lock_guard guard(lock_);
  const int32_t slot = index_[id];
  return slot < 0 ? nullptr : caches_[slot].get();
}

}  // namespace velmora::host
