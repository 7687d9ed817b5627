#!/bin/sh
# Sets up the machine, builds the app and runs its main job: `wayfable demo`.
# Extra arguments go to wayfable, e.g. ./demo.sh run script.wfs; ./demo.sh web builds the
# app for the browser and serves it for a phone (see README, "On a phone").
# The build happens in the repository; wayfable runs in the folder demo.sh was called
# from, so that paths given to it are the caller's.
set -eu
root="$(cd "$(dirname "$0")" && pwd)"
if [ "${1:-}" = "web" ]; then
  # ./demo.sh web [serve-web options]: builds the web app and serves it over https for a
  # phone on the same network. Its set-up (emscripten, chromium, openssl) is its own.
  shift
  "$root/tools/setup-web.sh"
  echo "demo.sh: building the web app (the first build takes a few minutes)..." >&2
  mkdir -p "$root/build"
  if ! (cd "$root" && cmake --preset web && cmake --build --preset web) >"$root/build/web-build.log" 2>&1; then
    cat "$root/build/web-build.log" >&2
    echo "demo.sh: the web build failed; the log above is in build/web-build.log" >&2
    exit 1
  fi
  exec python3 "$root/tools/serve-web.py" "$@"
fi
"$root/tools/setup.sh"
echo "demo.sh: building wayfable (the first build takes a few minutes)..." >&2
mkdir -p "$root/build"
if ! (cd "$root" && cmake --preset release && cmake --build --preset release --target wayfable) >"$root/build/demo-build.log" 2>&1; then
  cat "$root/build/demo-build.log" >&2
  echo "demo.sh: the build failed; the log above is in build/demo-build.log" >&2
  exit 1
fi
if [ "$#" -eq 0 ]; then
  set -- demo
fi
if [ "$1" = "demo" ]; then
  # The demo's pictures go into the repository's out/demo unless --out says otherwise.
  out_given=no
  for arg in "$@"; do
    case "$arg" in
      --out | --out=*) out_given=yes ;;
    esac
  done
  if [ "$out_given" = no ]; then
    set -- "$@" --out "$root/out/demo"
  fi
fi
exec "$root/build/release/desktop/wayfable" "$@"
