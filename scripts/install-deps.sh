#!/usr/bin/env bash
# Installs the Debian packages the build, the sample game and the tests need, only when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  liblua5.1-0-dev lua-filesystem-dev
  libpng-dev libjpeg-dev zlib1g-dev
  libogg-dev libvorbis-dev libtheora-dev
  liblzo2-dev
  libboost-dev libloki-dev
  libsdl2-dev libepoxy-dev
  glslang-dev glslang-tools spirv-cross libspirv-cross-c-shared-dev
  libopenal-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri mesa-utils
  xfonts-base  # SDL's message box draws with X core fonts; without them it cannot open under Xvfb
  clang libclang-rt-14-dev
  vorbis-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
