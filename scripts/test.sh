#!/usr/bin/env bash
# The whole test suite: a warnings-as-errors build with every test, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded caches under
# ThreadSanitizer, then every file-reader fuzzer for a bounded time over its seed corpus.
#   VELMORA_FUZZ_SECONDS  seconds per fuzzer (default 30; 0 skips fuzzing)
# Each stage says how long it took, so that the whole run can be kept within its budget.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_seconds=${VELMORA_FUZZ_SECONDS:-30}
jobs=$(nproc)

"$root/scripts/setup.sh"

# The stages configured here use the compiler cache as scripts/build.sh does.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

stage_started=$SECONDS
stage_name=""
stage() {
  if [ -n "$stage_name" ]; then
    echo "   ($stage_name took $((SECONDS - stage_started)) s)" >&2
  fi
  stage_name=$1
  stage_started=$SECONDS
  [ -z "$1" ] || echo "== $1" >&2
}

stage "tests"
"$root/scripts/build.sh" "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs"

stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
"$root/scripts/build.sh" "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON \
  -DVELMORA_SANITIZE=ON -DVELMORA_BENCHMARKS=OFF
# The leak checker of this toolchain misreads glibc's dynamic thread-local blocks of
# dlopen'd libraries (the plug-ins' codecs) and crashes at exit; leaving those blocks
# untracked keeps every other leak check.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs"

stage "caches and background thumbnails under ThreadSanitizer"
# Only the one program: it needs no staged installation.
cmake -S "$root" -B "$root/build/tsan" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_WERROR=ON -DVELMORA_GUI=OFF -DVELMORA_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$root/build/tsan" -j "$jobs" --target host_thumbnail_cache_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "$root/build/tsan/tests/host/host_thumbnail_cache_tests" --gtest_repeat=3

if [ "$fuzz_seconds" -gt 0 ]; then
  stage "fuzzing, ${fuzz_seconds}s per reader"
  cmake -S "$root" -B "$root/build/fuzz" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON >/dev/null
  cmake --build "$root/build/fuzz" -j "$jobs" --target velmora_fuzzers
  shopt -s nullglob
  for list in "$root"/build/fuzz/fuzzers/*.txt; do
    read -r binary corpus < "$list"
    name=$(basename "$binary")
    work=$(mktemp -d)
    echo "-- $name" >&2
    # New inputs go to a scratch folder; the committed corpus is only read. Pictures
    # are capped at 2^24 pixels (64 MiB) here, so a file that makes a reader take more
    # than 512 MiB is a bomb, and the fuzzer reports it.
    VELMORA_MAX_PIXELS=16777216 \
    ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$binary" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=512 \
      -print_final_stats=1 "$work" "$corpus" 2>"$work.log" || {
        tail -n 60 "$work.log" >&2
        echo "fuzzer $name found a fault" >&2
        exit 1
      }
    grep -E 'stat::number_of_executed_units' "$work.log" >&2 || true
    rm -rf "$work" "$work.log"
  done
fi
stage ""
echo "all test stages passed in $((SECONDS / 60)) min $((SECONDS % 60)) s" >&2
