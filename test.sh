#!/bin/sh
# Sets up the machine, builds and runs every test:
#   desktop  the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer
#   release  the whole tree optimised (the release preset), then its Debian package and
#            `cmake --install`, with the installed program run from a scratch root
#   arm64    the core alone cross-built for arm64, its tests under qemu-aarch64
#   web      the web build (WebAssembly) in headless Chromium
#   fuzz     every fuzz harness for a fixed number of executions
#   core     the core alone (no desktop libraries), with the same sanitizers; not among
#            the default parts: arm64 builds the same configuration, and desktop runs the
#            same tests under the sanitizers
# With arguments, only the parts named, e.g. ./test.sh web
set -eu
cd "$(dirname "$0")"
parts="${*:-desktop release arm64 web fuzz}"
# ccache finds what another clone of the repository compiled: paths under the repository
# are hashed relative to it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

# Every part named is known before the first one runs.
for part in $parts; do
  case "$part" in
    desktop | release | core | arm64 | web | fuzz) ;;
    *)
      echo "test.sh: no part \"$part\" (desktop, release, core, arm64, web, fuzz)" >&2
      exit 2
      ;;
  esac
done

# Configures and builds a preset's tree.
build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

for part in $parts; do
  tools/setup.sh
  case "$part" in
    desktop)
      build debug
      ctest --preset debug -j "$(nproc)"
      ;;
    release)
      build release
      tests/package/run.sh build/release
      ;;
    core)
      build core
      ctest --preset core -j "$(nproc)"
      ;;
    arm64)
      tools/setup-arm64.sh
      build arm64
      ctest --preset arm64 -j "$(nproc)"
      ;;
    web)
      tools/setup-web.sh
      build web
      tests/web/run.sh
      ;;
    fuzz)
      tools/fuzz-smoke.sh
      ;;
  esac
done
