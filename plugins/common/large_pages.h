// Memory of its own in 2 MiB pages where the system offers them: for full-size pictures
// and video frames, whose every 4 KiB page would otherwise cost a fault on first touch
// that is dearer than the work done on its pixels.
#pragma once

#include <cstddef>

namespace velmora::plugin {

constexpr size_t kLargePage = size_t{2} << 20;

// A zeroed block of at least `bytes`, starting on a large-page boundary and advised to
// use large pages; its mapped length (a whole number of large pages) goes to `length`.
// Null when the system refuses. Give it back with UnmapLargePages.
void* MapLargePages(size_t bytes, size_t* length);
void UnmapLargePages(void* block, size_t length);

}  // namespace velmora::plugin
