#!/usr/bin/env bash
# Makes the 1920 x 1080 photograph the GIF benchmarks use, as PNG and as PPM, in the
# folder given (default: the current one). Fractal plasma, softened, at 8 bits a
# channel: about a million distinct colours, a hard case for any colour reducer.
set -euo pipefail
out=${1:-.}
/usr/bin/convert -seed 4 -size 1920x1080 plasma:fractal -blur 0x1.5 -depth 8 "$out/photo.png"
/usr/bin/convert "$out/photo.png" "$out/photo.ppm"
