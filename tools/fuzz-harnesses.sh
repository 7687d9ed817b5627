# Sourced by tools/fuzz-smoke.sh and tools/fuzz-hunt.sh, whose own arguments (what is left
# of them) name the harnesses: builds the fuzz preset (or takes WF_FUZZ_BUILD=DIR, a tree
# already built), then sets `build` to the tree and `names` to the harnesses named, all
# of them when none is.
if [ -n "${WF_FUZZ_BUILD:-}" ]; then
  build=$WF_FUZZ_BUILD
else
  build=build/fuzz
  cmake --preset fuzz >/dev/null
  cmake --build "$build" -j8
fi

if [ $# -gt 0 ]; then
  names="$*"
else
  names=$(cd "$build/fuzz" && ls fuzz_* | sed 's/^fuzz_//')
fi
