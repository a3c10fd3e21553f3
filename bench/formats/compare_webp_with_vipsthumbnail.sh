#!/usr/bin/env bash
# velmora-cli thumbnail against vipsthumbnail on the same 12-megapixel WebP photograph
# (4000 x 3000, lossy, quality 90) to 320 x 240, as whole processes, paired run by run
# with hyperfine; prints the medians and their ratio.
#   bench/formats/compare_webp_with_vipsthumbnail.sh [BUILD_DIR] [RUNS]
# The build folder must hold a staged installation (cmake --build BUILD_DIR).
. "$(dirname "$0")/../preamble.sh" "${1:-}" build
runs=${2:-7}

"$build/tools/sample/make_sample" "$work/photo.png" 4000 3000
convert "$work/photo.png" -quality 90 "$work/photo.webp"
rm "$work/photo.png"

pair "$runs" "vipsthumbnail -s 320x240 -o $work/peer.jpg $work/photo.webp" \
    "$build/stage/velmora-cli" thumbnail "$work/photo.webp" "$work/ours.jpg" --size 320x240
