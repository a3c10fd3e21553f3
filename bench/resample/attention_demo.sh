#!/usr/bin/env bash
# Off-centre subjects (a face at the left, a flower at the right, a kite at the top, a
# boat at the bottom) cropped to a square by velmora-cli's centred and attention smart
# crops; prints the share of the subject's pixels each crop keeps (counted on the
# crops at full size), and keeps 240 x 240 results in OUT_DIR when one is given.
#   bench/resample/attention_demo.sh [BUILD_DIR] [OUT_DIR]
. "$(dirname "$0")/../preamble.sh" "${1:-}" build/dev
out=${2:-$work}
mkdir -p "$out"

names=(face flower kite boat)
colours=("#E0AC8C" "#DC1E32" "#F0C814" "#FAD214")

subject_pixels() {  # picture, colour: pixels within 7% of the colour
  convert "$1" -fuzz 7% -fill white -opaque "$2" -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info:
}

share() {  # subject pixels of $1 as a percentage of $2
  awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f%%", 100 * a / b }'
}

printf '%-8s %10s %10s\n' subject centred attention
for n in 0 1 2 3; do
  name=${names[$n]}
  colour=${colours[$n]}
  "$build/bench/resample/resample_chart" photo "$n" "$work/$name.ppm"
  convert "$work/$name.ppm" -quality 92 "$work/$name.jpg"
  for mode in centre attention; do
    "$cli" render --plain --size 240x240 --smart-crop=$mode "$work/$name.jpg" \
      -o "$out/$name-$mode.png"
    "$cli" render --plain --size 240x240 --no-resize --smart-crop=$mode "$work/$name.jpg" \
      -o "$work/$name-$mode-full.png"
  done
  "$cli" render --plain --no-resize "$work/$name.jpg" -o "$work/$name-whole.png"
  whole=$(subject_pixels "$work/$name-whole.png" "$colour")
  printf '%-8s %10s %10s\n' "$name" \
    "$(share "$(subject_pixels "$work/$name-centre-full.png" "$colour")" "$whole")" \
    "$(share "$(subject_pixels "$work/$name-attention-full.png" "$colour")" "$whole")"
done
