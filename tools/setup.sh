#!/bin/sh
# Installs the Debian packages that the build, the tests and the demo need.
# Safe to run again: it installs only what is missing.
set -eu

PACKAGES="
  build-essential cmake ninja-build ccache pkg-config
  nlohmann-json3-dev libglm-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libpng-dev libstb-dev
  libgps-dev gpsd gpsd-clients
  libegl-dev libgles-dev libegl-mesa0 libgles2 libgl1-mesa-dri libsdl2-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra xvfb xauth
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

echo "setup: installing$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
