#!/usr/bin/env bash
# Installs the Debian packages the build, tests and viewer need, if missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libbenchmark-dev zlib1g-dev libsquish-dev liblzo2-dev libstb-dev libjpeg62-turbo-dev libpng-dev nettle-dev
  clang libclang-rt-14-dev
  xvfb xauth
  # update-mime-database, desktop-file-validate, xdg-mime and gio: the shell
  # tests fail without them where tools/test.sh runs (RUVO_REQUIRE_ALL_TESTS).
  shared-mime-info desktop-file-utils xdg-utils libglib2.0-bin dpkg-dev
  qtbase5-dev libgdk-pixbuf-2.0-dev libgdk-pixbuf2.0-bin python3-gi gir1.2-gdkpixbuf-2.0
  help2man appstream
  # The reference of the encode benchmark (bench/encode_bench.cpp).
  imagemagick
  # Benchmark inputs only (bench/encoder_bench.cpp): public photographs and
  # tileable textures the DXT encoder is measured on.
  mate-backgrounds colobot-common-textures mypaint-data-extras
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
