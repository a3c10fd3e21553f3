/*
 * Obtains anonymous read-write memory aligned to a large page by mapping one spare large page,
 * unmapping the slack before and after the aligned start, and then hinting the kernel towards
 * large pages.
 */
#include "plugins/common/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace velmora::plugin {

void* MapLargePages(size_t bytes, size_t* length) {
  // Rounds up to whole large pages: 3 MiB becomes (3 + 2 - 1) / 2 * 2 = 4 MiB.
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  // Mapped a large page longer, then trimmed to start on a large-page boundary.
  const size_t mapped = rounded + kLargePage;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto address = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (address + kLargePage - 1) & ~(uintptr_t{kLargePage} - 1);
  if (start > address) munmap(raw, start - address);
  const uintptr_t end = address + mapped;
  if (end > start + rounded) munmap(reinterpret_cast<void*>(start + rounded), end - start - rounded);
  void* block = reinterpret_cast<void*>(start);
  // The advice is only a hint and its result is ignored, so the block still works with ordinary
  // pages.
  madvise(block, rounded, MADV_HUGEPAGE);
  *length = rounded;
  return block;
}

void UnmapLargePages(void* block, size_t length) { munmap(block, length); }

}  // namespace velmora::plugin
