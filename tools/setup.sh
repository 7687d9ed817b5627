#!/bin/sh
# Installs the Debian packages that the desktop build, its tests and the demo need.
# Safe to run again: it installs only what is missing. The web build's own packages are
# installed by tools/setup-web.sh.
set -eu
cd "$(dirname "$0")"

./install-packages.sh \
  build-essential cmake ninja-build ccache pkg-config \
  dpkg-dev file \
  nlohmann-json3-dev libglm-dev libfmt-dev libfast-float-dev libsimdjson-dev libcli11-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libstb-dev libspng-dev libvorbis-dev libogg-dev zlib1g-dev \
  libgps-dev gpsd gpsd-clients \
  libegl-dev libgles-dev libegl-mesa0 libgles2 libgl1-mesa-dri libsdl2-dev libfreetype-dev \
  libharfbuzz-dev libtinygltf-dev \
  fonts-dejavu-core fonts-dejavu-extra xvfb xauth xdg-utils \
  clang libclang-rt-14-dev
