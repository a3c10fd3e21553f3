#!/usr/bin/env bash
# Time and peak memory of velmora-cli on the hostile corpus (tests/hostile/corpus) and
# on a real 16384 x 16384 PNG, beside vipsthumbnail and ImageMagick on the same files.
# Every run is cut off after 30 s; "cut" marks one that was.
#   bench/hostile/compare_hostile_with_peers.sh [BUILD_DIR]
# The build folder must hold a staged installation (cmake --build BUILD_DIR).
. "$(dirname "$0")/../preamble.sh" "${1:-}" build

mkdir -p "$work/in"
cp "$root"/tests/hostile/corpus/* "$work/in/"
"$build/tools/sample/make_sample" "$work/in/real_16384.png" 16384 16384

measure() {  # prints "seconds peak-MiB status" of the command "$@"
  local status=0 seconds kib
  /usr/bin/time -o "$work/time" -f '%e %M' timeout 30 "$@" >/dev/null 2>&1 || status=$?
  read -r seconds kib < <(grep -E '^[0-9.]+ [0-9]+$' "$work/time" | tail -1)
  if [ "$status" = 124 ]; then status=cut; fi
  printf '%6.2f s %6d MiB  exit %-3s' "${seconds:-0}" "$((${kib:-0} / 1024))" "$status"
}

printf '%-24s %-10s %s\n' file tool 'time, peak memory, exit status'
for file in "$work"/in/*; do
  name=$(basename "$file")
  for command in info convert thumbnail render; do
    case $command in
      info) run=("$cli" info "$file") ;;
      convert) run=("$cli" convert "$file" "$work/out.jpg") ;;
      thumbnail) run=("$cli" thumbnail --size 320x240 "$file" "$work/out.jpg") ;;
      render) run=("$cli" render "$file" -o "$work/out.jpg") ;;
    esac
    printf '%-24s %-10s %s\n' "$name" "$command" "$(measure "${run[@]}")"
  done
  printf '%-24s %-10s %s\n' "$name" vipsthumb "$(measure vipsthumbnail -s 320x240 -o "$work/vips.jpg" "$file")"
  printf '%-24s %-10s %s\n' "$name" identify "$(measure identify "$file")"
  printf '%-24s %-10s %s\n' "$name" im-thumb "$(measure convert "$file" -thumbnail 320x240 "$work/im.jpg")"
done
