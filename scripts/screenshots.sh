#!/usr/bin/env bash
# Pictures of the main window and each dialog for the user guide and the README, taken
# from the installed program on the offscreen platform (no display needed).
#   scripts/screenshots.sh [INSTALL_FOLDER] [OUTPUT_FOLDER]
# Defaults: ~/.local/share/velmora and docs/user-guide/screenshots. Set
# QT_SCALE_FACTOR=2 to see the windows at 200 % (written to the same names).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
install=$(realpath "${1:-${VELMORA_PREFIX:-$HOME/.local/share/velmora}}")
output=${2:-$root/docs/user-guide/screenshots}
picture="$root/tests/pipeline/fixtures/landscape.png"

registry=$(mktemp)
trap 'rm -f "$registry"' EXIT
printf 'InstallPath=%s\nMajor=1\nMinor=0\n' "$install" > "$registry"
VELMORA_REGISTRY="$registry" QT_QPA_PLATFORM=offscreen \
  "$install/velmora" --screenshots "$output" "$picture"
echo "Screenshots in $output" >&2
