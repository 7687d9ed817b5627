#!/bin/sh
# Sets up what the web build and its browser tests need, on top of tools/setup.sh:
# Emscripten (with acorn for its optimiser), Chromium for the browser tests, openssl for
# the local https server, fontTools for cutting the fonts down to the characters the app
# draws, brotli and gzip for the site's precompressed copies, and FreeType, zlib and libspng built for the web from Debian's
# sources. Safe to run again.
set -eu
cd "$(dirname "$0")"

./install-packages.sh \
  cmake ninja-build ccache dpkg-dev \
  emscripten node-acorn chromium openssl \
  nlohmann-json3-dev libglm-dev libfmt-dev libfast-float-dev libstb-dev libtinygltf-dev \
  fonts-dejavu-core python3-fonttools brotli gzip
# The browser tests run on Node.js and npm: the machine's own when it has them.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  ./install-packages.sh nodejs npm
fi
./build-web-deps.sh
