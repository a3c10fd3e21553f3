#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the fuzzers and the benchmarks need.
# Safe to run again: packages already present are left alone, and the package lists are
# refreshed at most once per run, only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format git ccache
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # format and text libraries
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libtiff-dev libimagequant-dev
  libfreetype-dev libfontconfig-dev fontconfig fonts-dejavu-core nlohmann-json3-dev
  # photos as cameras and phones make them: colour profiles, metadata, WebP, HEIC and
  # AVIF, and the video containers of today
  liblcms2-dev libexiv2-dev libwebp-dev libheif-dev libavformat-dev libavcodec-dev
  libavutil-dev libswscale-dev
  # the desktop program, and a virtual display to try it on
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev xvfb xdotool xauth
  # the Debian package's check
  lintian
  # peer tools: fixtures, reference decodings and side-by-side benchmarks
  imagemagick libvips-tools graphicsmagick ffmpeg gifsicle ffmpegthumbnailer
  libgdk-pixbuf2.0-bin libjpeg-turbo-progs time
  # the scaling guide's worked example runs shards through GNU parallel
  parallel
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
