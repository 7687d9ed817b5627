#!/bin/sh
# Runs the browser tests of the web build (build/web/site) in headless Debian chromium.
# Installs the pinned npm packages first when they are missing; with node_modules present
# it needs no network. Never downloads a browser. Extra arguments go to `node --test`,
# e.g. tests/web/run.sh --test-name-pattern=offline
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
# One file at a time: each test file starts its own browser, and the machine may be small.
exec node --test --test-concurrency=1 --test-reporter=spec "$@" ./*.test.mjs
