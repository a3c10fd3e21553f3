#!/usr/bin/env bash
# velmora-cli's thumbnail of a 1080p H.264 MP4 (the frame a tenth of the way in) beside
# the ffmpeg program seeking to the same time and writing that frame, whole process
# against whole process, timed in turn with hyperfine.
#   bench/video/compare_thumbnail_with_ffmpeg.sh [BUILD_DIR] [RUNS]
# The build folder must hold a staged installation (cmake --build BUILD_DIR).
. "$(dirname "$0")/../preamble.sh" "${1:-}" build/dev
runs=${2:-10}

# 10 s at 25 frames a second, a key frame every 250 frames (libx264's default): the
# frame a tenth of the way in (25) lies after the first key frame, as in most phone
# and camera clips.
clip="$work/clip.mp4"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 10 \
  -c:v libx264 -preset fast -pix_fmt yuv420p "$clip"
frames=$(ffprobe -v error -select_streams v -show_entries stream=nb_frames -of csv=p=0 "$clip")
index=$((frames / 10))
seconds=$(awk -v i="$index" 'BEGIN { printf "%.2f", i / 25 }')
echo "clip: 1920 x 1080, $frames frames; thumbnail of frame $index ($seconds s)"

# Both write a PNG of the frame at the same size: ours fitted into 320 x 240 (320 x 180).
pair "$runs" "ffmpeg -nostdin -v error -y -ss $seconds -i $clip -frames:v 1 -s 320x180 $work/ffmpeg.png" \
    "$cli" thumbnail "$clip" "$work/velmora.png" --size 320x240
