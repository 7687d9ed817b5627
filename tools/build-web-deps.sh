#!/bin/sh
# Builds the C and C++ libraries of the web build from Debian's source packages with
# Emscripten: FreeType (text), zlib and libspng (PNG pictures), simdjson (the catalogue),
# libogg and libvorbis (the narration's Ogg Vorbis clips).
# They go into build/web-deps/prefix, where the web preset finds them. Emscripten's own
# "ports" would download code; these come from the Debian archive, like every other
# dependency. Safe to run again: a library already installed is kept.
set -eu
cd "$(dirname "$0")/.."
root="$PWD/build/web-deps"
prefix="$root/prefix"
src="$root/src"
mkdir -p "$src" "$prefix"
export NODE_PATH=/usr/share/nodejs

# `apt-get source` needs a deb-src entry for Debian's archive; add one when there is none.
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "build-web-deps: adding Debian's source archive to apt" >&2
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
    $SUDO tee /etc/apt/sources.list.d/wayfable-src.sources >/dev/null
  $SUDO apt-get update -qq
fi

# Unpacks a Debian source package (its patches applied) and prints its folder.
unpack() {
  package="$1"
  if ! ls -d "$src/$package"-*/ >/dev/null 2>&1; then
    (cd "$src" && apt-get source -qq --download-only "$package" >/dev/null 2>&1 &&
      dpkg-source --no-check -x "$(ls "${package}"_*.dsc | head -n 1)" >/dev/null)
  fi
  ls -d "$src/$package"-*/ | head -n 1
}

build() {
  name="$1"
  dir="$2"
  shift 2
  echo "build-web-deps: building $name for the web" >&2
  rm -rf "$root/build-$name"
  emcmake cmake -S "$dir" -B "$root/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$root/build-$name.log" 2>&1 &&
    cmake --build "$root/build-$name" >>"$root/build-$name.log" 2>&1 &&
    cmake --install "$root/build-$name" >>"$root/build-$name.log" 2>&1 ||
    { cat "$root/build-$name.log" >&2; echo "build-web-deps: $name failed; log in $root/build-$name.log" >&2; exit 1; }
}

if [ ! -f "$prefix/lib/libz.a" ]; then
  # zlib's own CMake file wants Windows resources that Debian's source leaves out; its
  # fifteen C files build as they are.
  echo "build-web-deps: building zlib for the web" >&2
  dir="$(unpack zlib)"
  rm -rf "$root/build-zlib" && mkdir -p "$root/build-zlib" "$prefix/lib" "$prefix/include"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    emcc -O2 -DZ_HAVE_UNISTD_H -c "$dir/$f.c" -o "$root/build-zlib/$f.o"
  done
  emar rcs "$prefix/lib/libz.a" "$root/build-zlib"/*.o
  cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
fi
if [ ! -f "$prefix/lib/libspng.a" ]; then
  # libspng is one C file; compiled directly, like zlib.
  echo "build-web-deps: building libspng for the web" >&2
  dir="$(unpack libspng)"
  rm -rf "$root/build-spng" && mkdir -p "$root/build-spng"
  emcc -O2 -DSPNG_STATIC -DSPNG_DISABLE_OPT -I"$prefix/include" -c "$dir/spng/spng.c" -o "$root/build-spng/spng.o"
  emar rcs "$prefix/lib/libspng.a" "$root/build-spng/spng.o"
  cp "$dir/spng/spng.h" "$prefix/include/"
fi
if [ ! -f "$prefix/lib/libsimdjson.a" ]; then
  # simdjson's single-file build from its source package (Debian's binary package has the
  # header and a shared library only); on WebAssembly it runs its portable kernel.
  echo "build-web-deps: building simdjson for the web" >&2
  dir="$(unpack simdjson)"
  rm -rf "$root/build-simdjson" && mkdir -p "$root/build-simdjson"
  em++ -O2 -std=c++17 -fexceptions -DSIMDJSON_NO_PORTABILITY_WARNING \
    -c "$dir/singleheader/simdjson.cpp" -o "$root/build-simdjson/simdjson.o"
  emar rcs "$prefix/lib/libsimdjson.a" "$root/build-simdjson/simdjson.o"
  cp "$dir/singleheader/simdjson.h" "$prefix/include/"
fi
if [ ! -f "$prefix/lib/libfreetype.a" ]; then
  # Against the zlib above: without one, FreeType compiles its own copy, whose symbols
  # clash with zlib's in the app's link.
  build freetype "$(unpack freetype)" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
fi
if [ ! -f "$prefix/lib/libharfbuzz.a" ]; then
  # HarfBuzz (text shaping, over FreeType) as its one-file build: all of it in harfbuzz.cc.
  echo "build-web-deps: building harfbuzz for the web" >&2
  dir="$(unpack harfbuzz)"
  rm -rf "$root/build-harfbuzz" && mkdir -p "$root/build-harfbuzz" "$prefix/include/harfbuzz"
  em++ -O2 -std=c++11 -fno-exceptions -fno-rtti -DHAVE_FREETYPE -DHB_NO_MT \
    -I"$prefix/include/freetype2" -c "$dir/src/harfbuzz.cc" -o "$root/build-harfbuzz/harfbuzz.o"
  emar rcs "$prefix/lib/libharfbuzz.a" "$root/build-harfbuzz/harfbuzz.o"
  cp "$dir"/src/hb.h "$dir"/src/hb-*.h "$prefix/include/harfbuzz/"
fi
if [ ! -f "$prefix/lib/libogg.a" ]; then
  # libogg's two C files, compiled directly like zlib (its CMake check of the integer
  # sizes fails under Emscripten); the types header its configure would write is written
  # here, with WebAssembly's sizes.
  echo "build-web-deps: building libogg for the web" >&2
  dir="$(unpack libogg)"
  rm -rf "$root/build-ogg" && mkdir -p "$root/build-ogg" "$prefix/include/ogg"
  sed -e 's/@INCLUDE_INTTYPES_H@/0/; s/@INCLUDE_STDINT_H@/1/; s/@INCLUDE_SYS_TYPES_H@/0/' \
    -e 's/@SIZE16@/int16_t/; s/@USIZE16@/uint16_t/; s/@SIZE32@/int32_t/; s/@USIZE32@/uint32_t/' \
    -e 's/@SIZE64@/int64_t/; s/@USIZE64@/uint64_t/' \
    "$dir/include/ogg/config_types.h.in" >"$prefix/include/ogg/config_types.h"
  cp "$dir/include/ogg/ogg.h" "$dir/include/ogg/os_types.h" "$prefix/include/ogg/"
  for f in framing bitwise; do
    emcc -O2 -I"$prefix/include" -c "$dir/src/$f.c" -o "$root/build-ogg/$f.o"
  done
  emar rcs "$prefix/lib/libogg.a" "$root/build-ogg"/*.o
fi
if [ ! -f "$prefix/lib/libvorbisfile.a" ]; then
  # The decoding libraries of libvorbis: libvorbis (the codec) and libvorbisfile (streams
  # over libogg), the files of their Makefile.am; the encoder is left out.
  echo "build-web-deps: building libvorbis for the web" >&2
  dir="$(unpack libvorbis)"
  rm -rf "$root/build-vorbis" && mkdir -p "$root/build-vorbis" "$prefix/include/vorbis"
  for f in mdct smallft block envelope window lsp lpc analysis synthesis psy info floor1 floor0 \
    res0 mapping0 registry codebook sharedbook lookup bitrate vorbisfile; do
    emcc -O2 -I"$dir/include" -I"$dir/lib" -I"$prefix/include" -c "$dir/lib/$f.c" -o "$root/build-vorbis/$f.o"
  done
  emar rcs "$prefix/lib/libvorbisfile.a" "$root/build-vorbis/vorbisfile.o"
  rm "$root/build-vorbis/vorbisfile.o"
  emar rcs "$prefix/lib/libvorbis.a" "$root/build-vorbis"/*.o
  cp "$dir/include/vorbis/codec.h" "$dir/include/vorbis/vorbisfile.h" "$prefix/include/vorbis/"
fi
echo "build-web-deps: FreeType, HarfBuzz, zlib, libspng, simdjson, libogg and libvorbis for the web are in $prefix" >&2
