// Hot loops are compiled twice, for AVX2 and for the x86-64 baseline, and the loader
// picks the one the processor runs (the library itself stays baseline).
#pragma once

#if defined(__x86_64__) && !defined(__clang__)
#define VELMORA_MPEG_HOT __attribute__((target_clones("avx2", "default")))
#else
#define VELMORA_MPEG_HOT
#endif
