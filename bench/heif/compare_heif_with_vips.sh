#!/usr/bin/env bash
# velmora-cli thumbnail against vipsthumbnail on the same 12-megapixel HEIC and AVIF
# photographs (4000 x 3000) to 320 x 240, as whole processes timed in turn
# with hyperfine; prints the medians and their ratio for each format.
#   bench/heif/compare_heif_with_vips.sh [BUILD_DIR] [RUNS]
# The build folder must hold a staged installation and tools/sample/make_sample.
. "$(dirname "$0")/../preamble.sh" "${1:-}" build/dev
runs=${2:-5}

# A photograph-like landscape with fine noise, as a phone would make it.
"$build/tools/sample/make_sample" "$work/photo.png" 4000 3000
convert "$work/photo.png" -attenuate 0.2 +noise Gaussian "$work/photo.png"
convert "$work/photo.png" -quality 80 "$work/photo.heic"
convert "$work/photo.png" -quality 70 -define heic:speed=8 "$work/photo.avif"
rm "$work/photo.png"
ls -l "$work"/photo.* >&2

for format in heic avif; do
  echo "== $format: velmora-cli thumbnail (A) against vipsthumbnail (B), 4000 x 3000 to 320 x 240"
  pair "$runs" "vipsthumbnail -s 320x240 -o $work/vips-$format.jpg $work/photo.$format" \
      "$cli" thumbnail "$work/photo.$format" "$work/ours-$format.jpg" --size 320x240
done
