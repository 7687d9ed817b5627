#!/bin/sh
# Sets up the machine, builds the app and runs its main job: `wayfable demo`.
# Extra arguments go to wayfable, e.g. ./demo.sh run script.wfs; ./demo.sh web builds the
# app for the browser and serves it for a phone (see README, "On a phone").
set -eu
cd "$(dirname "$0")"
if [ "${1:-}" = "web" ]; then
  # ./demo.sh web [serve-web options]: builds the web app and serves it over https for a
  # phone on the same network. Its set-up (emscripten, chromium, openssl) is its own.
  shift
  tools/setup-web.sh
  echo "demo.sh: building the web app (the first build takes a few minutes)..." >&2
  mkdir -p build
  if ! { cmake --preset web && cmake --build --preset web; } >build/web-build.log 2>&1; then
    cat build/web-build.log >&2
    echo "demo.sh: the web build failed; the log above is in build/web-build.log" >&2
    exit 1
  fi
  exec python3 tools/serve-web.py "$@"
fi
tools/setup.sh
echo "demo.sh: building wayfable (the first build takes a few minutes)..." >&2
mkdir -p build
if ! { cmake --preset release && cmake --build --preset release --target wayfable; } >build/demo-build.log 2>&1; then
  cat build/demo-build.log >&2
  echo "demo.sh: the build failed; the log above is in build/demo-build.log" >&2
  exit 1
fi
if [ "$#" -eq 0 ]; then
  set -- demo
fi
exec build/release/host/wayfable "$@"
