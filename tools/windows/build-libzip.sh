#!/usr/bin/env bash
# Builds libzip for 64-bit Windows with Debian's mingw-w64, from Debian's own source package, once:
# a static library (no encryption, no bzip2 or lzma: Open Board files are deflated zips) over the
# static zlib of Debian's libz-mingw-w64-dev. The result is cached outside the source tree, keyed by
# the libzip version and the hash of this script and the toolchain file, as Qt for Windows is.
#
#   build-libzip.sh            builds it if missing, then prints the prefix on its last line
#   build-libzip.sh --prefix   only prints where the prefix is (or would be)
#
# The machine's apt set-up is never changed: the source package is fetched with a private sources
# list derived from the machine's own (debian-source.sh).
set -euo pipefail

LIBZIP_VERSION=1.7.3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

. "$here/debian-source.sh"
recipe_hash="$(cat "${BASH_SOURCE[0]}" "$here/debian-source.sh" "$toolchain" | sha256sum | cut -c1-12)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/orvanel"
work="$cache/libzip-$LIBZIP_VERSION-mingw64-$recipe_hash"
prefix="$work/prefix"

if [ "${1:-}" = "--prefix" ]; then
  echo "$prefix"
  exit 0
fi
if [ -f "$prefix/.complete" ]; then
  echo "libzip $LIBZIP_VERSION for Windows: cached in $prefix"
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache/downloads"
exec 9> "$cache/libzip-build.lock"
if ! flock -n 9; then
  echo "Another libzip for Windows build is running; waiting for it."
  flock 9
  if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi
fi

rm -rf "$work"
mkdir -p "$work"
log="$work/build.log"
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
step() { echo "[$(date +%H:%M:%S)] $*"; echo "=== $*" >> "$log"; }
run() {
  if ! "$@" >> "$log" 2>&1; then
    echo "libzip for Windows: failed at: $*" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

step "Fetching Debian's libzip $LIBZIP_VERSION source package (log: $log)"
if ! ls "$cache/downloads/libzip_${LIBZIP_VERSION}"*.dsc > /dev/null 2>&1; then
  fetch_debian_sources "$cache" "libzip=$LIBZIP_VERSION-1"
fi
dsc="$(ls "$cache/downloads/libzip_${LIBZIP_VERSION}"*.dsc | sort -V | tail -n 1)"
run dpkg-source --no-check -x "$dsc" "$work/src"

step "libzip: configure, build, install"
run cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -DZLIB_USE_STATIC_LIBS=ON \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
run cmake --build "$work/build"
run cmake --install "$work/build"
cp "$work/src/LICENSE" "$prefix/LICENSE-libzip.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/LICENSE-zlib.txt"

touch "$prefix/.complete"
rm -rf "$work/build" "$work/src"
for old in "$cache"/libzip-*-mingw64-*; do
  [ "$old" = "$work" ] || rm -rf "$old"
done
step "libzip $LIBZIP_VERSION for Windows ready"
echo "$prefix"
