#!/usr/bin/env bash
# Drives the staged program on a virtual 1920 x 1080 display at scale factors 1, 1.5
# and 2: the main window at its first size and grown, Space held over the preview, and
# a picture of every dialog. Says which window does not fit the screen. Not run in CI.
#   tests/gui/xvfb/windows_at_scales.sh STAGE_FOLDER OUTPUT_FOLDER [DISPLAY]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
stage=$(realpath "$1")
output=$(realpath -m "$2")
display=${3:-:65}
picture="$root/tests/pipeline/fixtures/landscape.png"
mkdir -p "$output"

registry=$(mktemp)
printf 'InstallPath=%s\nMajor=1\nMinor=0\n' "$stage" > "$registry"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$registry"
}
trap cleanup EXIT
export DISPLAY=$display VELMORA_REGISTRY=$registry
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

status=0
for scale in 1 1.5 2; do
  folder="$output/scale-$scale"
  mkdir -p "$folder"
  # Every dialog, painted by the program itself at this scale.
  QT_SCALE_FACTOR=$scale "$stage/velmora" --screenshots "$folder" "$picture" >/dev/null 2>&1 ||
    echo "scale $scale: --screenshots failed" >&2
  for shot in "$folder"/*.png; do
    size=$(identify -format '%w %h' "$shot")
    read -r w h <<< "$size"
    if [ "$w" -gt 1920 ] || [ "$h" -gt 1080 ]; then
      echo "scale $scale: $(basename "$shot") is $w x $h, larger than the screen" >&2
      status=1
    fi
  done

  # The main window as a user sees it.
  QT_SCALE_FACTOR=$scale "$stage/velmora" "$picture" >/dev/null 2>&1 &
  program=$!
  window=$(xdotool search --sync --onlyvisible --name 'Velmora' | head -1)
  sleep 1
  geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
  echo "scale $scale: main window $geometry"
  import -window root "$folder/xvfb-main.png"
  # Click the preview's empty corner (no window manager gives the focus), hold Space.
  xdotool mousemove --window "$window" 20 200 click 1
  xdotool mousemove --window "$window" \
    "$(awk -v s="$scale" 'BEGIN {print int(200 * s)}')" "$(awk -v s="$scale" 'BEGIN {print int(250 * s)}')" click 1
  xdotool keydown space
  sleep 0.5
  import -window root "$folder/xvfb-compare.png"
  xdotool keyup space
  # Grown to the whole screen.
  xdotool windowmove "$window" 0 0 windowsize "$window" 1920 1080
  sleep 1
  import -window root "$folder/xvfb-grown.png"
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  program=
done
echo "Pictures in $output" >&2
exit $status
