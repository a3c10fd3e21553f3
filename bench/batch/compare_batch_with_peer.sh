#!/usr/bin/env bash
# velmora-cli batch against vipsthumbnail run over the same files by xargs, in one run:
# camera-sized JPEGs (6000 x 4000) to 320 x 240 JPEG thumbnails with the default job.
# Prints pictures per second of each with 1 and 2 workers, their ratio, and the peak
# memory of the batch beside that of a single render.
#   bench/batch/compare_batch_with_peer.sh [BUILD_DIR] [PICTURES] [RUNS]
# The build folder must hold a staged installation (cmake --build BUILD_DIR).
. "$(dirname "$0")/../preamble.sh" "${1:-}" build
pictures=${2:-100}
runs=${3:-3}

# Camera-sized pictures: the sample landscape at four qualities, so that the files are
# not all alike, copied up to the count.
mkdir -p "$work/in"
"$build/tools/sample/make_sample" "$work/landscape.png" 6000 4000
for q in 80 85 90 95; do convert "$work/landscape.png" -quality "$q" "$work/q$q.jpg"; done
rm "$work/landscape.png"
for i in $(seq -f '%03g' 1 "$pictures"); do
  cp "$work/q$((80 + 5 * (10#$i % 4))).jpg" "$work/in/photo$i.jpg"
done
cat "$work"/in/*.jpg >/dev/null  # warm the page cache

wall() {  # median wall milliseconds of the shell command "$1" over $runs runs
  local times=() start end
  for _ in $(seq "$runs"); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    start=$(date +%s%N)
    bash -c "$1" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=("$(((end - start) / 1000000))")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

ours() { echo "'$cli' batch --jobs $1 --quiet --list none '$work/in' -o '$work/out'"; }
peer() {
  echo "cd '$work/in' && ls *.jpg | xargs -P $1 -n 1 vipsthumbnail -s 320x240 -o '$work/out/%s.jpg'"
}

declare -A ms
for workers in 1 2; do
  ms[ours$workers]=$(wall "$(ours "$workers")")
  ms[peer$workers]=$(wall "$(peer "$workers")")
done
rate() { awk -v n="$pictures" -v t="$1" 'BEGIN { printf "%.2f", n * 1000 / t }'; }

echo "$pictures JPEGs of 6000 x 4000 to 320 x 240 JPEG, default job; median of $runs runs"
for workers in 1 2; do
  a=${ms[ours$workers]} b=${ms[peer$workers]}
  printf '%d worker(s): velmora-cli batch %6.2f pictures/s   vipsthumbnail | xargs %6.2f pictures/s   ratio %.2f\n' \
    "$workers" "$(rate "$a")" "$(rate "$b")" "$(awk -v a="$a" -v b="$b" 'BEGIN { print b / a }')"
done
awk -v a1="${ms[ours1]}" -v a2="${ms[ours2]}" -v b1="${ms[peer1]}" -v b2="${ms[peer2]}" \
  'BEGIN { printf "scaling from 1 to 2 workers: velmora %.2f x, peer %.2f x\n", a1 / a2, b1 / b2 }'

# Peak resident memory (kB) of the whole process.
peak() { /usr/bin/time -f %M bash -c "exec $1" 2>&1 >/dev/null | tail -1; }
rm -rf "$work/out" && mkdir -p "$work/out"
single=$(peak "'$cli' render '$work/in/photo001.jpg' -o '$work/out/single.jpg'")
rm -rf "$work/out" && mkdir -p "$work/out"
batch1=$(peak "$(ours 1)")
rm -rf "$work/out" && mkdir -p "$work/out"
batch2=$(peak "$(ours 2)")
vips=$(peak "vipsthumbnail -s 320x240 -o '$work/out/v.jpg' '$work/in/photo001.jpg'")
echo "peak memory: single render $single kB; batch of $pictures with 1 worker $batch1 kB, with 2 workers $batch2 kB (the second worker adds $((batch2 - batch1)) kB); one vipsthumbnail $vips kB"
