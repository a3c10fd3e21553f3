#!/usr/bin/env bash
# Writing AVIF and WebP: velmora-cli convert against vips copy of the same 12-megapixel
# photograph (4000 x 3000 PNG) to the same format, quality and encoder effort, as whole
# processes timed in turn with hyperfine; prints the medians and their ratio for each
# format, and the sizes of the files both wrote.
#   bench/heif/compare_avif_webp_saves_with_vips.sh [BUILD_DIR] [RUNS]
# The build folder must hold a staged installation and tools/sample/make_sample.
. "$(dirname "$0")/../preamble.sh" "${1:-}" build/dev
runs=${2:-5}
# A photograph-like landscape with fine noise, as a phone would make it.
"$build/tools/sample/make_sample" "$work/photo.png" 4000 3000
convert "$work/photo.png" -attenuate 0.2 +noise Gaussian "$work/photo.png"

# libvips' effort counts the other way: the AV1 encoder's speed is 9 - effort, and WebP's
# effort is libwebp's method (4 is libwebp's default, which ours keeps).
echo "== avif: velmora-cli convert --quality 60 --avif-speed 6 (A) against vips copy [Q=60,effort=3] (B)"
pair "$runs" "vips copy $work/photo.png $work/vips.avif[Q=60,effort=3]" \
    "$cli" convert "$work/photo.png" "$work/ours.avif" --quality 60 --avif-speed 6
echo "== webp: velmora-cli convert --quality 90 (A) against vips copy [Q=90,effort=4] (B)"
pair "$runs" "vips copy $work/photo.png $work/vips.webp[Q=90,effort=4]" \
    "$cli" convert "$work/photo.png" "$work/ours.webp" --quality 90
ls -l "$work"/ours.* "$work"/vips.*
