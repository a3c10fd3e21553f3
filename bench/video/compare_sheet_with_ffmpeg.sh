#!/usr/bin/env bash
# velmora-cli's 4 x 4 contact sheet of a 20-minute 1080p H.264 MP4 beside the ffmpeg
# program making the same grid with its fps, scale and tile filters, whole process
# against whole process, in one hyperfine run. Also prints how far each cell's key
# frame lies from the exact time the cell stands for.
#   bench/video/compare_sheet_with_ffmpeg.sh [BUILD_DIR] [RUNS]
# The build folder must hold a staged installation (cmake --build BUILD_DIR).
. "$(dirname "$0")/../preamble.sh" "${1:-}" build/dev
runs=${2:-5}

# 20 minutes at 2 frames a second with a key frame every 10 seconds (what libx264's
# default of 250 frames gives at 25 frames a second): the length and key-frame spacing
# of an ordinary recording, made in well under a minute with the cheapest preset.
clip="$work/clip.mp4"
seconds=1200
rate=2
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=$rate" -t $seconds \
  -c:v libx264 -preset ultrafast -g $((10 * rate)) -pix_fmt yuv420p "$clip"
echo "clip: 1920 x 1080, $seconds s at $rate frames a second, $(stat -c %s "$clip") bytes"

# The same grid as --width 1600: a gap of 1600 / 200 = 8 pixels around and between the
# cells, each (1600 - 5 * 8) / 4 = 390 wide and 390 * 1080 / 1920 = 219 high.
grid="fps=16/$seconds,scale=390:219,tile=4x4:margin=8:padding=8"
ours="$cli sheet $clip -o $work/velmora.jpg --grid 4x4 --width 1600"
peer="ffmpeg -nostdin -v error -y -i $clip -vf $grid -frames:v 1 $work/ffmpeg.jpg"
$ours
$peer
echo "velmora: $("$cli" info "$work/velmora.jpg")"
echo "ffmpeg:  $("$cli" info "$work/ffmpeg.jpg")"

# Cell i stands for (i + 0.5) / 16 of the length and shows the key frame at or before it.
ffprobe -v error -skip_frame nokey -select_streams v:0 -show_entries frame=pts_time \
  -of csv=p=0 "$clip" | tr -d , | grep . >"$work/keys.txt"
awk -v n=16 -v total="$seconds" '
  { keys[count++] = $1 }
  END {
    worst = 0; sum = 0
    for (i = 0; i < n; ++i) {
      wanted = (i + 0.5) * total / n
      shown = 0
      for (k = 0; k < count; ++k) if (keys[k] <= wanted + 1e-6) shown = keys[k]
      distance = wanted - shown; sum += distance
      if (distance > worst) worst = distance
    }
    printf "key frames: %d; cells from their exact times: mean %.2f s, at most %.2f s\n",
           count, sum / n, worst
  }' "$work/keys.txt"

hyperfine --runs "$runs" --warmup 1 -N --command-name velmora --command-name ffmpeg "$ours" "$peer"
