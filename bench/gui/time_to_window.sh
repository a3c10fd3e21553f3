#!/usr/bin/env bash
# Time from starting the desktop program to its main window being mapped on an X
# server: xev watches the root window for the first MapNotify of a top-level window
# (no window manager runs on a virtual display, so the program's own window is a child
# of the root), and the time is taken from just before the program is started.
#   bench/gui/time_to_window.sh BUILD_DIR DISPLAY [RUNS] [PICTURE]
# DISPLAY is a running X server, for instance Xvfb :62 -screen 0 1600x1000x24 &.
# Without PICTURE the program starts with no picture. Prints each run and the median.
set -euo pipefail
build=$(cd "$1" && pwd)
export DISPLAY=$2
runs=${3:-9}
picture=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'InstallPath=%s\n' "$build/stage" >"$work/key.reg"
export VELMORA_REGISTRY="$work/key.reg"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
program="$build/stage/velmora"

# One run: prints the milliseconds from the start to the window being mapped.
one_run() {
  local events="$work/events" start mapped=""
  mkfifo "$events"
  stdbuf -oL xev -root -event substructure >"$events" &
  local watcher=$!
  exec 3<"$events"
  # xev prints its first event only once it listens; give it that moment.
  sleep 0.2
  start=$EPOCHREALTIME
  "$program" ${picture:+"$picture"} >/dev/null 2>&1 &
  local pid=$!
  while IFS= read -r -t 10 line <&3; do
    if [[ $line == MapNotify* ]]; then
      IFS= read -r -t 1 detail <&3 || true
      if [[ $detail == *"override NO"* ]]; then
        mapped=$EPOCHREALTIME
        break
      fi
    fi
  done
  kill "$pid" "$watcher" 2>/dev/null || true
  wait "$pid" "$watcher" 2>/dev/null || true
  exec 3<&-
  rm -f "$events"
  [ -n "$mapped" ] || { echo "no window was mapped" >&2; return 1; }
  awk -v a="$start" -v b="$mapped" 'BEGIN { printf "%.0f\n", (b - a) * 1000 }'
}

one_run >/dev/null  # warm the page cache
for _ in $(seq "$runs"); do one_run; done | tee "$work/times"
sort -n "$work/times" | awk '{ v[NR] = $1 } END { printf "median %d ms over %d runs\n", v[int((NR + 1) / 2)], NR }'
