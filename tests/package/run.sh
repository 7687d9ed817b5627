#!/bin/sh
# The installed program: builds the release tree, makes the Debian package, unpacks it
# into a scratch root and runs `wayfable demo` and `wayfable check` from there on the
# installed content; then checks that `cmake --install` lays out the same files.
#
#   tests/package/run.sh [BUILD_DIR]    (default build/release, the release preset's)
#
# The installed program must find its content through the XDG data folders alone (no
# WAYFABLE_CONTENT). To show that it read the installed copy and not the source tree's,
# a clip is then removed from the installed copy and both commands must report it.
set -eu
cd "$(dirname "$0")/../.."
src="$(pwd)"
build="${1:-build/release}"

fail() {
    echo "tests/package: $*" >&2
    exit 1
}

cmake --preset release -B "$build" >/dev/null
cmake --build "$build"

tmp="$(mktemp -d "${TMPDIR:-/tmp}/wayfable-package.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT INT TERM

(cd "$build" && cpack -G DEB -B "$tmp/deb" >"$tmp/cpack.log" 2>&1) ||
    { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB failed"; }
set -- "$tmp"/deb/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
deb="$1"
echo "package: $(basename "$deb")"

# The package's fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = wayfable ] || fail "Package is \"$(field Package)\""
[ -n "$(field Version)" ] || fail "no Version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends="$(field Depends)"
[ -n "$depends" ] || fail "Depends is empty"
# Named by hand (loaded at run time), and found by dpkg-shlibdeps from the program's
# libraries.
for dep in fonts-dejavu-core fonts-dejavu-extra libegl-mesa0 libgl1-mesa-dri \
    libc6 libstdc++6 libegl1 libgles2 libsdl2-2.0-0 libgps28 libfreetype6 libharfbuzz0b; do
    printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$dep" ||
        fail "Depends does not name $dep: $depends"
done
field Recommends | grep -q xdg-utils || fail "Recommends does not name xdg-utils"

# What the package holds: the program, its content, the man page, the completion and the
# README, and nothing else (no tests, benchmarks, libraries or headers).
root="$tmp/root"
dpkg-deb -x "$deb" "$root"
unexpected="$(cd "$root" && find . ! -type d | sed 's|^\./||' | grep -v \
    -e '^usr/bin/wayfable$' -e '^usr/share/wayfable/' -e '^usr/share/man/man1/wayfable\.1' \
    -e '^usr/share/bash-completion/completions/wayfable$' -e '^usr/share/doc/wayfable/' || true)"
[ -z "$unexpected" ] || fail "the package holds files that are not the app's: $unexpected"

check_layout() {  # PREFIX: the files an installed tree must have
    for f in bin/wayfable share/wayfable/Catalogue/stories.json \
        share/bash-completion/completions/wayfable share/doc/wayfable/README.md; do
        [ -f "$1/$f" ] || fail "$1 has no $f"
    done
    [ -x "$1/bin/wayfable" ] || fail "$1/bin/wayfable is not executable"
    [ -f "$1/share/man/man1/wayfable.1" ] || [ -f "$1/share/man/man1/wayfable.1.gz" ] ||
        fail "$1 has no man page share/man/man1/wayfable.1"
    diff -r "$src/content" "$1/share/wayfable" >/dev/null ||
        fail "$1/share/wayfable differs from the source tree's content/"
}
check_layout "$root/usr"
(cd "$root/usr" && find . ! -type d | sort) >"$tmp/package.list"

# The installed program, with nothing but the XDG folders to find its content: an empty
# home with an empty ~/.local/share/wayfable (which must not hide the installed one).
mkdir -p "$tmp/home/.local/share/wayfable"
installed() {  # DATA_DIRS PROGRAM ARGS...
    dirs="$1"
    shift
    env -u WAYFABLE_CONTENT -u XDG_DATA_HOME HOME="$tmp/home" XDG_DATA_DIRS="$dirs" "$@"
}
data="$root/usr/share/wayfable"
wf="$root/usr/bin/wayfable"

installed "$root/usr/share" "$wf" demo --out "$tmp/demo" >"$tmp/demo.log" 2>&1 ||
    { tail -20 "$tmp/demo.log" >&2; fail "the installed wayfable demo failed"; }
! grep -q '\] error ' "$tmp/demo.log" ||
    { grep '\] error ' "$tmp/demo.log" >&2; fail "the installed demo logged errors"; }
[ -f "$tmp/demo/index.html" ] || fail "the installed demo wrote no index.html"
installed "$root/usr/share" "$wf" check "$data/Catalogue/stories.json" "$data"/Characters/*.json ||
    fail "wayfable check of the installed content found problems"

# The marker: a clip missing from the installed copy only.
rm "$data/Narration/LIS_en.ogg"
installed "$root/usr/share" "$wf" demo --out "$tmp/demo2" >"$tmp/demo2.log" 2>&1 ||
    { tail -20 "$tmp/demo2.log" >&2; fail "the installed wayfable demo failed"; }
grep -q 'Narration/LIS_en.ogg" is not in the content' "$tmp/demo2.log" ||
    fail "the installed demo did not read the installed content"
if installed "$root/usr/share" "$wf" check "$data/Catalogue/stories.json" "$data/Characters/LIS.json" \
    >"$tmp/check.log" 2>&1; then
    fail "wayfable check did not read the installed content"
fi
grep -q 'LIS_en.ogg' "$tmp/check.log" || { cat "$tmp/check.log" >&2; fail "check missed the clip"; }

# `cmake --install` into a prefix of its own: the same files as the package, and a program
# that finds the content beside its bin/ when no XDG folder holds any.
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
check_layout "$prefix"
(cd "$prefix" && find . ! -type d | sort) >"$tmp/install.list"
diff "$tmp/package.list" "$tmp/install.list" >&2 ||
    fail "cmake --install and the package install different files"
installed "$tmp/none" "$prefix/bin/wayfable" check "$prefix/share/wayfable/Catalogue/stories.json" \
    "$prefix/share/wayfable/Characters/LIS.json" || fail "wayfable check in $prefix found problems"
rm "$prefix/share/wayfable/Narration/LIS_en.ogg"
if installed "$tmp/none" "$prefix/bin/wayfable" check "$prefix/share/wayfable/Characters/LIS.json" \
    >/dev/null 2>&1; then
    fail "the program in $prefix did not read the content beside it"
fi

echo "tests/package: the package and cmake --install are whole, and the installed program runs"
