#!/bin/sh
# Runs the browser tests of the web build (build/web/site) in headless Debian chromium.
# Installs the pinned npm packages first when they are missing; with node_modules present
# it needs no network. Never downloads a browser. Arguments go to `node --test`: test files
# (all of tests/web/*.test.mjs when none is named) and options, e.g.
#   tests/web/run.sh offline.test.mjs --test-name-pattern=reload
set -eu
cd "$(dirname "$0")"
export PUPPETEER_SKIP_DOWNLOAD=1
# The lock file pins every package; `npm ci` is run again only when it changed.
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.wf-lock; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.wf-lock
fi
if [ ! -f ../../build/web/site/index.html ] && [ -z "${WF_WEB_SITE:-}" ]; then
  echo "tests/web/run.sh: build/web/site is missing: run cmake --preset web && cmake --build --preset web" >&2
  exit 1
fi
# Options first, then the test files: all of them when none is named.
options=""
files=""
for a in "$@"; do
  case "$a" in
    -*) options="$options $a" ;;
    *) files="$files $a" ;;
  esac
done
if [ -z "$files" ]; then
  files=$(echo ./*.test.mjs)
fi
# One file at a time: each test file starts its own browser, and the machine may be small.
# shellcheck disable=SC2086 # words on purpose: the lists hold no spaces
exec node --test --test-concurrency=1 --test-reporter=spec $options $files
