#!/usr/bin/env bash
# package_test.sh SOURCE BUILD: builds BUILD's package and checks it (see CMakeLists.txt).
set -uo pipefail
source=$1
build=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

start=$(date +%s)
deb=$("$source/scripts/package.sh" "$build" | tail -n 1) || { echo "FAIL: package.sh" >&2; exit 1; }
echo "built $deb in $(($(date +%s) - start)) s"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(basename "$deb")" = "velmora_${version}_amd64.deb" ] || fail "package named $(basename "$deb")"

# The control fields, with dependencies found in the binaries.
control=$(dpkg-deb --field "$deb")
echo "$control" | grep -q '^Package: velmora$' || fail "Package field"
echo "$control" | grep -q '^Architecture: amd64$' || fail "Architecture field"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libc6 libstdc++6 libjpeg62-turbo libpng16-16 libheif1 libavformat libqt6widgets6; do
  echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done

# Where everything lands.
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for path in ./usr/bin/velmora-cli ./usr/bin/velmora ./usr/lib/velmora/velmora-cli \
  ./usr/lib/velmora/System/ ./usr/share/velmora/Styles/ ./usr/share/velmora/Data/ \
  ./usr/share/applications/velmora.desktop ./usr/share/icons/hicolor/256x256/apps/velmora.png \
  ./usr/share/thumbnailers/velmora.thumbnailer ./usr/share/mime/packages/velmora.xml \
  ./usr/share/man/man1/velmora-cli.1.gz ./usr/share/man/man1/velmora.1.gz \
  ./usr/share/bash-completion/completions/velmora-cli ./usr/share/doc/velmora/copyright \
  ./etc/xdg/Kestrune/Velmora-Pro.reg; do
  echo "$contents" | grep -q -F -x -e "$path" || fail "package lacks $path"
done
if command -v lintian >/dev/null; then
  errors=$(lintian --allow-root "$deb" 2>&1 | grep '^E:')
  [ -z "$errors" ] || fail "lintian: $errors"
else
  echo "lintian is not installed (scripts/setup.sh installs it): its check skipped"
fi

# Unpacked into a scratch root, the programs run from there.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg-deb -x "$deb" "$root"
grep -q '^InstallPath=/usr/lib/velmora$' "$root/etc/xdg/Kestrune/Velmora-Pro.reg" ||
  fail "machine-wide key does not name /usr/lib/velmora"
for link in "$root"/usr/lib/velmora/* "$root"/usr/bin/*; do
  [ -e "$link" ] || fail "dangling link $link"
done
# The key of this scratch root stands in for the machine-wide one.
export VELMORA_REGISTRY=$scratch/key.reg
echo "InstallPath=$root/usr/lib/velmora" >"$VELMORA_REGISTRY"
cli=$root/usr/bin/velmora-cli
"$cli" --version | grep -q "$version" || fail "velmora-cli --version"
"$cli" plugins | grep -q -i 'mpeg' || fail "velmora-cli plugins found no MPEG module"
"$cli" render "$source/tests/pipeline/fixtures/landscape.png" -o "$scratch/render.jpg" \
  --size 160x120 --style 1 >/dev/null || fail "render"
[ -s "$scratch/render.jpg" ] || fail "render wrote nothing"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/velmora" --version >/dev/null || fail "velmora --version"
# The packaged thumbnailer entry's command, its /usr/bin pointed into the root.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/thumbnailers/velmora.thumbnailer")
exec_line=${exec_line//\/usr\/bin\//$root\/usr\/bin\/}
exec_line=${exec_line//%s/96}
exec_line=${exec_line//%i/\'$source\/tests\/formats-own\/fixtures\/psd\/rgb_8_rle.psd\'}
exec_line=${exec_line//%o/\'$scratch\/thumbnail\'}
eval "$exec_line" || fail "thumbnailer entry: $exec_line"
[ "$(head -c 4 "$scratch/thumbnail" | tail -c 3)" = PNG ] || fail "thumbnailer wrote no PNG"

echo "package $(du -k "$deb" | cut -f1) KiB, installed $(dpkg-deb --field "$deb" Installed-Size) KiB"
echo "checked in $(($(date +%s) - start)) s"
if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
