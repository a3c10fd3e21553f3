#!/usr/bin/env bash
# From a fresh clone to a running installation: installs what is missing, builds,
# installs into the installation folder, registers that folder for this user, and
# runs the program.
#   VELMORA_PREFIX  installation folder (default ~/.local/share/velmora)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${VELMORA_PREFIX:-$HOME/.local/share/velmora}

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --install "$root/build/release" >/dev/null
"$prefix/velmora-cli" register "$prefix"
echo "Velmora is installed in $prefix" >&2

# There is no window yet: show what the host loads and, without a display, make a
# thumbnail of the sample picture through the default job.
"$prefix/velmora-cli" plugins
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  sample="$root/build/release/sample"
  "$prefix/velmora-cli" render "$sample/sample.png" -o "$sample/thumbnail.jpg"
  echo "Thumbnail of the sample picture: $sample/thumbnail.jpg" >&2
fi
