#!/usr/bin/env bash
# The whole-process table of the performance page: velmora-cli against the peer tools
# (vipsthumbnail, djpeg, ImageMagick, the ffmpeg program) on the same files, each pair
# run in turn, RUNS rounds. For each row it prints the medians of CPU time (user +
# system), wall time and peak memory, and the ratio of CPU and of wall time. CPU time
# is the figure to quote on a machine that is doing other work.
#   bench/compare_whole_process.sh [BUILD_DIR] [RUNS] [ROW...]
# Rows: info thumbnail render floor gif mpeg2 h264 lanczos (default: all).
# The build folder must hold a staged installation (cmake --build BUILD_DIR).
. "$(dirname "$0")/preamble.sh" "${1:-}" build/test
runs=${2:-11}
shift $(($# < 2 ? $# : 2))
rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(info thumbnail render floor gif mpeg2 h264 lanczos)

# measure CMD: one run; appends "cpu_ms wall_ms rss_kib" to $work/last
measure() {
  /usr/bin/time -f '%U %S %e %M' -o "$work/time" bash -c "exec $1" >/dev/null 2>&1 || {
    echo "failed: $1" >&2
    exit 1
  }
  awk '{ printf "%d %d %d\n", ($1 + $2) * 1000 + 0.5, $3 * 1000 + 0.5, $4 }' "$work/time"
}

median() {  # column of $work/runs.X
  awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# compare LABEL OURS [PEER]: pairs run in turn
compare() {
  : >"$work/ours"
  : >"$work/peer"
  measure "$2" >/dev/null  # warm the page cache and the loader's
  [ -z "${3:-}" ] || measure "$3" >/dev/null
  for _ in $(seq "$runs"); do
    measure "$2" >>"$work/ours"
    [ -z "${3:-}" ] || measure "$3" >>"$work/peer"
  done
  local cpu wall rss
  cpu=$(median "$work/ours" 1)
  wall=$(median "$work/ours" 2)
  rss=$(median "$work/ours" 3)
  if [ -z "${3:-}" ]; then
    awk -v l="$1" -v c="$cpu" -v w="$wall" -v r="$rss" 'BEGIN {
      printf "%-34s velmora %6d ms CPU %6d ms wall %6.1f MiB\n", l, c, w, r / 1024 }'
  else
    local pcpu pwall
    pcpu=$(median "$work/peer" 1)
    pwall=$(median "$work/peer" 2)
    awk -v l="$1" -v c="$cpu" -v w="$wall" -v r="$rss" -v pc="$pcpu" -v pw="$pwall" 'BEGIN {
      printf "%-34s velmora %6d ms CPU %6d ms wall %6.1f MiB | peer %6d ms CPU %6d ms wall | x %.2f CPU, x %.2f wall\n",
        l, c, w, r / 1024, pc, pw, c / (pc > 0 ? pc : 1), w / (pw > 0 ? pw : 1) }'
  fi
}

want() { printf '%s\n' "${rows[@]}" | grep -qx "$1"; }

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $runs rounds"
if want info; then
  convert -size 8x8 xc:'#336699' -define png:exclude-chunks=date,time "PNG24:$work/small.png"
  compare "info, 8 x 8 PNG" "'$cli' info '$work/small.png'"
fi
if want thumbnail || want render || want floor || want lanczos; then
  "$build/tools/sample/make_sample" "$work/landscape.png" 6000 4000
  convert "$work/landscape.png" -quality 90 "$work/landscape.jpg"
  rm "$work/landscape.png"
fi
photo="$work/landscape.jpg"
vips="vipsthumbnail -s 320x240 -o '$work/peer.jpg' '$photo'"
want thumbnail && compare "thumbnail 6000 x 4000 JPEG, 320x240" \
  "'$cli' thumbnail '$photo' '$work/thumb.jpg' --size 320x240" "$vips"
want render && compare "default render, same JPEG" "'$cli' render '$photo' -o '$work/render.jpg'" "$vips"
want floor && compare "default render vs djpeg -scale 1/8" \
  "'$cli' render '$photo' -o '$work/render.jpg'" "djpeg -scale 1/8 -outfile '$work/floor.ppm' '$photo'"
want lanczos && compare "render --resampler lanczos3" \
  "'$cli' render '$photo' -o '$work/lanczos.jpg' --resampler lanczos3" "$vips"
if want gif; then
  "$build/tools/sample/make_sample" "$work/hd.png" 1920 1080
  compare "1920 x 1080 PNG to GIF" "'$cli' convert '$work/hd.png' '$work/ours.gif'" \
    "convert '$work/hd.png' '$work/peer.gif'"
fi
if want mpeg2; then
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=720x576:rate=25 -t 20 \
    -c:v mpeg2video -b:v 6M -bf 2 -g 12 -f vob "$work/clip.mpg"
  compare "MPEG-2 720 x 576 thumbnail at 10 %" \
    "'$cli' thumbnail '$work/clip.mpg' '$work/mpeg.png' --size 320x240" \
    "ffmpeg -nostdin -v error -y -ss 2 -i '$work/clip.mpg' -frames:v 1 -s 320x256 '$work/ff.png'"
fi
if want h264; then
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 10 \
    -c:v libx264 -preset fast -pix_fmt yuv420p "$work/clip.mp4"
  compare "H.264 1080p thumbnail at 10 %" \
    "'$cli' thumbnail '$work/clip.mp4' '$work/h264.png' --size 320x240" \
    "ffmpeg -nostdin -v error -y -ss 1 -i '$work/clip.mp4' -frames:v 1 -s 320x180 '$work/ff.png'"
fi
