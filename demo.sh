#!/bin/sh
# Sets up the machine, builds the app and runs its main job: `wayfable demo`.
# Extra arguments go to wayfable, e.g. ./demo.sh run script.wfs
set -eu
cd "$(dirname "$0")"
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
