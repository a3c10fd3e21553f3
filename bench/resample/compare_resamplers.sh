#!/usr/bin/env bash
# The detail chart (zone plate and line gratings, 6000 x 4000) reduced to 320 x 213 (the
# fit into 320 x 240) by velmora-cli's area and Lanczos-3 resamplers and by
# vipsthumbnail, each compared with ImageMagick's Lanczos resize by PSNR; then the
# render times of the two resamplers, timed in turn with hyperfine.
#   bench/resample/compare_resamplers.sh [BUILD_DIR] [RUNS]   (RUNS 0: PSNR only)
# The build folder must hold a staged installation and bench/resample/resample_chart.
. "$(dirname "$0")/../preamble.sh" "${1:-}" build/dev
runs=${2:-9}

"$build/bench/resample/resample_chart" chart "$work/chart.ppm" 6000 4000
convert "$work/chart.ppm" "$work/chart.png"
# The JPEG's own pixels as PNG: the same picture reduced by averaging instead of DCT-scaled.
convert "$work/chart.ppm" -quality 95 -sampling-factor 1x1 "$work/chart.jpg"
convert "$work/chart.jpg" "$work/chart-decoded.png"
convert "$work/chart.png" -filter Lanczos -resize '320x213!' "$work/ref.png"

psnr() {  # PSNR of $1 against the reference
  compare -metric PSNR "$work/ref.png" "$1" null: 2>&1 || true
}
render() {  # input, output, extra options
  "$cli" render --plain --size 320x240 "$1" -o "$2" ${3:-}
}

echo "PSNR against ImageMagick's Lanczos (dB):"
render "$work/chart.png" "$work/area.png"
render "$work/chart.png" "$work/lanczos.png" --resampler=lanczos3
render "$work/chart.jpg" "$work/area-jpg.png"
render "$work/chart.jpg" "$work/lanczos-jpg.png" --resampler=lanczos3
render "$work/chart-decoded.png" "$work/lanczos-full.png" --resampler=lanczos3
vipsthumbnail "$work/chart.png" -s 320x240 -o "$work/vips.png"
vipsthumbnail "$work/chart.jpg" -s 320x240 -o "$work/vips-jpg.png"
printf '  %-52s %s\n' \
  "PNG, area (default)" "$(psnr "$work/area.png")" \
  "PNG, lanczos3" "$(psnr "$work/lanczos.png")" \
  "PNG, vipsthumbnail" "$(psnr "$work/vips.png")" \
  "JPEG, area (default, DCT-scaled read)" "$(psnr "$work/area-jpg.png")" \
  "JPEG, lanczos3 (DCT-scaled read)" "$(psnr "$work/lanczos-jpg.png")" \
  "JPEG's pixels as PNG, lanczos3 (reduced by averaging)" "$(psnr "$work/lanczos-full.png")" \
  "JPEG, vipsthumbnail" "$(psnr "$work/vips-jpg.png")"

[ "$runs" -gt 0 ] || exit 0
echo "Render times, lanczos3 (A) against the default (B):"
for input in chart.png chart.jpg; do
  echo "  $input:"
  pair "$runs" "$cli render --plain --size 320x240 $work/$input -o $work/b.png" \
      "$cli" render --plain --size 320x240 "$work/$input" -o "$work/a.png" --resampler=lanczos3 |
    sed 's/^/    /'
done
