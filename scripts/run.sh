#!/usr/bin/env bash
# From a fresh clone to a running installation: installs what is missing, builds,
# installs into the installation folder, registers that folder for this user, and
# runs the program: the window when there is a display, else a headless render of the
# sample picture.
#   VELMORA_PREFIX  installation folder (default ~/.local/share/velmora)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${VELMORA_PREFIX:-$HOME/.local/share/velmora}

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_TESTS=OFF -DVELMORA_BENCHMARKS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --install "$root/build/release" >/dev/null
"$prefix/velmora-cli" register "$prefix"
# Both programs on the user's PATH.
mkdir -p "$HOME/.local/bin"
for program in velmora velmora-cli; do
  if [ -x "$prefix/$program" ]; then ln -sfn "$prefix/$program" "$HOME/.local/bin/$program"; fi
done
echo "Velmora is installed in $prefix" >&2

# The desktop's menus and "Open with" read the entry once their caches know it.
data=$(dirname "$prefix")
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$data/applications" 2>/dev/null || true
fi
# File managers learn the video-CD type the thumbnailer entry lists.
if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$data/mime" 2>/dev/null || true
fi

sample="$root/build/release/sample/sample.png"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$prefix/velmora" "$sample"
fi
# No display: show what the host loads and render the sample through the default job.
"$prefix/velmora-cli" plugins
"$prefix/velmora-cli" render "$sample" -o "$root/build/release/sample/thumbnail.jpg"
echo "Thumbnail of the sample picture: $root/build/release/sample/thumbnail.jpg" >&2
