#!/usr/bin/env bash
# Builds the Debian package velmora_VERSION_amd64.deb for a whole machine:
#   scripts/package.sh           a release build in build/package, then its package
#   scripts/package.sh BUILD     the package of an existing, built tree (the tests' own)
# The package is left in BUILD/package/ and its path printed.
#
# Layout: the installation folder is /usr/lib/velmora (programs and plug-ins); what in it
# is not machine code (styles, masks, help, skin) lives in /usr/share/velmora, linked
# back into the folder; /usr/bin links the two programs; the machine-wide registry key
# in /etc/xdg names the folder, so every user runs velmora without `register`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -ge 1 ]; then
  build=$(cd "$1" && pwd)
else
  build=$root/build/package
  "$root/scripts/setup.sh"
  "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF \
    -DVELMORA_BENCHMARKS=OFF
fi
if [ ! -f "$build/CPackConfig.cmake" ]; then
  echo "package: $build is not a configured build tree" >&2
  exit 1
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
major=${version%%.*}
minor=${version#*.}
minor=${minor%%.*}
folder=/usr/lib/velmora

stage=$build/package/root
rm -rf "$stage"
mkdir -p "$stage"
DESTDIR=$stage VELMORA_DATA_ROOT=/usr/share VELMORA_BIN_DIR=/usr/bin \
  cmake --install "$build" --prefix "$folder" --strip >/dev/null

# Everything in the folder that is not machine code goes to /usr/share, linked back.
mkdir -p "$stage/usr/share/velmora"
for entry in "$stage$folder"/*; do
  name=$(basename "$entry")
  [ "$name" = System ] && continue
  if [ -f "$entry" ] && [ "$(head -c 4 "$entry" | od -An -c | tr -d ' ')" = '177ELF' ]; then
    continue
  fi
  mv "$entry" "$stage/usr/share/velmora/$name"
  ln -s "../../share/velmora/$name" "$entry"
done

mkdir -p "$stage/usr/bin"
for program in velmora velmora-cli; do
  if [ -e "$stage$folder/$program" ]; then ln -s "../lib/velmora/$program" "$stage/usr/bin/$program"; fi
done

mkdir -p "$stage/etc/xdg/Kestrune"
printf 'InstallPath=%s\nMajor=%s\nMinor=%s\n' "$folder" "$major" "$minor" \
  >"$stage/etc/xdg/Kestrune/Velmora-Pro.reg"

# What Debian asks of every package: compressed manual pages, the copyright and a
# changelog.
gzip -9n "$stage"/usr/share/man/man1/*.1
doc=$stage/usr/share/doc/velmora
mkdir -p "$doc"
cp "$root/packaging/copyright" "$doc/copyright"
{
  echo "velmora ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version."
  echo
  echo " -- Velmora developers <developers@velmora.org>  $(date -R -d @"${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}")"
} | gzip -9n >"$doc/changelog.gz"

find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod go-w {} +

rm -f "$build"/package/velmora_*.deb
(cd "$build" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
ls "$build"/package/velmora_*.deb
