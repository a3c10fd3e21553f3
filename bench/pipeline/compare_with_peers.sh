#!/usr/bin/env bash
# velmora-cli render against vipsthumbnail on the same 6000 x 4000 JPEG, as whole
# processes; prints the median wall time of each and their ratio.
#   bench/pipeline/compare_with_peers.sh [BUILD_DIR] [RUNS]
# The build folder must hold a staged installation (cmake --build BUILD_DIR).
. "$(dirname "$0")/../preamble.sh" "${1:-}" build
runs=${2:-7}

"$build/tools/sample/make_sample" "$work/landscape.png" 6000 4000
convert "$work/landscape.png" -quality 90 "$work/landscape.jpg"
rm "$work/landscape.png"

wall() {  # median wall seconds of the shell command "$1" over $runs runs
  local times=() start end
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    bash -c "$1" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=("$(((end - start) / 1000000))")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

compare() {  # label, our command, peer command
  local ours peer
  cat "$work/landscape.jpg" >/dev/null  # warm the page cache
  ours=$(wall "$2")
  peer=$(wall "$3")
  awk -v label="$1" -v a="$ours" -v b="$peer" 'BEGIN {
    printf "%-28s velmora %6.3f s   peer %6.3f s   ratio %.2f\n", label, a / 1000, b / 1000, a / b }'
}

compare "default job" "'$cli' render '$work/landscape.jpg' -o '$work/a.jpg'" \
  "vipsthumbnail -s 320x240 -o '$work/b.jpg' '$work/landscape.jpg'"
compare "default job, smart crop" \
  "'$cli' render '$work/landscape.jpg' -o '$work/c.jpg' --smart-crop" \
  "vipsthumbnail -s 320x240 --smartcrop centre -o '$work/d.jpg' '$work/landscape.jpg'"
