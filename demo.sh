#!/bin/sh
# Sets up the machine, builds the app and runs its main job: `wayfable demo`.
# Extra arguments go to wayfable, e.g. ./demo.sh run script.wfs
set -eu
cd "$(dirname "$0")"
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target wayfable >/dev/null
if [ "$#" -eq 0 ]; then
  set -- demo
fi
exec build/release/host/wayfable "$@"
