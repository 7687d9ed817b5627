#!/bin/sh
# Installs what the arm64 cross build of the core and its tests under qemu need (preset
# `arm64`): Debian's cross compilers, qemu's user-mode emulator and the arm64 builds of the
# core's libraries, through multiarch. Safe to run again: it adds the arm64 architecture
# and installs packages only when they are missing. Run tools/setup.sh first (CMake,
# Ninja, ccache and the header libraries come from there).
set -eu
cd "$(dirname "$0")"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "setup-arm64: adding the arm64 architecture"
  $SUDO dpkg --add-architecture arm64
  $SUDO apt-get update -qq
fi

# The header libraries (nlohmann-json3-dev, libglm-dev, libfast-float-dev, libstb-dev's
# headers) are the same for every architecture and come from the host's packages; the
# compiled ones are the arm64 builds. qemu-user runs the tests through CMake's emulator
# setting, so no binfmt registration is needed; they run on the arm64 C and C++ runtimes
# of the multiarch packages, with their own loader.
./install-packages.sh \
  crossbuild-essential-arm64 qemu-user libc6:arm64 libstdc++6:arm64 \
  libfmt-dev:arm64 libsimdjson14:arm64 libspng-dev:arm64 zlib1g-dev:arm64 \
  libvorbis-dev:arm64 libogg-dev:arm64 \
  libgtest-dev:arm64 libgmock-dev:arm64

# libsimdjson-dev is not multiarch: installing its arm64 build removes the host's, which
# the desktop build needs. Its arm64 files (the CMake package and the library's link name)
# are unpacked into build/arm64-deps instead, which the toolchain file searches.
deps="../build/arm64-deps"
if [ ! -f "$deps/usr/lib/aarch64-linux-gnu/cmake/simdjson/simdjson-config.cmake" ]; then
  echo "setup-arm64: unpacking libsimdjson-dev:arm64 into build/arm64-deps"
  mkdir -p "$deps/download"
  (cd "$deps/download" && apt-get download -qq libsimdjson-dev:arm64 libsimdjson14:arm64)
  for deb in "$deps"/download/*.deb; do
    dpkg-deb -x "$deb" "$deps"
  done
fi
