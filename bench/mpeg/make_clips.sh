#!/usr/bin/env bash
# Makes the clips the MPEG performance figures are measured on (not committed: large).
#   make_clips.sh FOLDER
# clip.mpg:  10 s of 720 x 576 MPEG-2 at 25 fps, 6 Mbit/s, B pictures, program stream.
# long.mpg:  2 min of the same, for the thumbnail (the frame a tenth of the way in).
set -euo pipefail
out=${1:-.}
mkdir -p "$out"
src="testsrc2=size=720x576:rate=25"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$src" -t 10 -vf noise=alls=12:allf=t \
  -c:v mpeg2video -b:v 6M -maxrate 9M -bufsize 1835k -bf 2 -g 12 -f vob "$out/clip.mpg"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$src" -t 120 -vf noise=alls=12:allf=t \
  -c:v mpeg2video -b:v 6M -maxrate 9M -bufsize 1835k -bf 2 -g 12 -f vob "$out/long.mpg"
