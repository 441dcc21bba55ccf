#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (qtbase, qtmultimedia, qtimageformats) with Debian's mingw-w64, from Debian's own
# source packages, once: the result is cached outside the source tree, keyed by the Qt
# version and the hash of this script, its patches and the toolchain file, so a changed recipe
# builds again and an unchanged one is reused. An interrupted build goes on where it stopped.
#
#   build-qt.sh            builds what is missing, then prints the Qt prefix on its last line
#   build-qt.sh --prefix   only prints where the prefix is (or would be)
#
# Debian's own Qt of the same version (moc, rcc, uic, qsb) serves as the host Qt. Only what the app
# ships and its Windows tests use is built: Core, Gui, Widgets, Network (Multimedia needs it), Test,
# the windows, offscreen and minimal platforms, the native style, JPEG, and Multimedia with its
# Media Foundation backend. No Qt tools are built for Windows. (The Direct2D platform goes through
# direct2d1_1, which gates only it: Qt Gui builds its DirectWrite font engine only with direct2d,
# and the windows platform needs that engine. Qt Concurrent stays too: the Media Foundation backend
# includes its headers.)
# Compile jobs: ORVANEL_QT_JOBS (default 2). The machine's apt set-up is never changed: the source
# packages are fetched with a private sources list derived from the machine's own.
set -euo pipefail

QT_VERSION=6.4.2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
patches="$here/qt-patches"

. "$here/debian-source.sh"
recipe_hash="$(cat "${BASH_SOURCE[0]}" "$here/debian-source.sh" "$toolchain" "$patches"/*.patch | sha256sum | cut -c1-12)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/orvanel"
work="$cache/qt-$QT_VERSION-mingw64-$recipe_hash"
prefix="$work/prefix"

if [ "${1:-}" = "--prefix" ]; then
  echo "$prefix"
  exit 0
fi

if [ -f "$prefix/.complete" ]; then
  touch "$prefix/.complete" # in use: kept by other recipes' clean-up
  echo "Qt $QT_VERSION for Windows: cached in $prefix"
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/qt-build.lock"
if ! flock -n 9; then
  echo "Another Qt for Windows build is running; waiting for it."
  flock 9
  if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi
fi

jobs="${ORVANEL_QT_JOBS:-2}"
log="$work/build.log"
stages="$work/stages"
mkdir -p "$stages"
[ -n "$(ls -A "$stages")" ] && echo "Qt for Windows: resuming an interrupted build in $work"
# This Qt is built once and cached: a compiler launcher would only fill the shared cache.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER

step() { echo "[$(date +%H:%M:%S)] $*"; echo "=== $*" >> "$log"; }
run() {
  if ! "$@" >> "$log" 2>&1; then
    echo "Qt for Windows: failed at: $*" >&2
    echo "Last lines of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

# Each stage runs once; the compiling stages pick up where they stopped.
done_() { [ -f "$stages/$1" ]; }
mark() { touch "$stages/$1"; }

src="$work/src"
# --- sources, through a private apt state (debian-source.sh) ----------------------------------------
if ! done_ sources; then
step "Fetching Debian's Qt $QT_VERSION source packages (log: $log)"
fetch_debian_sources "$cache" qt6-base qt6-multimedia qt6-imageformats

rm -rf "$src"
mkdir -p "$src"
for pkg in qt6-base qt6-multimedia qt6-imageformats; do
  dsc="$(ls "$cache/downloads/${pkg}_${QT_VERSION}"*.dsc | sort -V | tail -n 1)"
  run dpkg-source --no-check -x "$dsc" "$src/$pkg"
done
for p in "$patches"/qtmultimedia-*.patch; do
  run patch -d "$src/qt6-multimedia" -p1 --forward -i "$p"
done
mark sources
fi

host_cmake_dir=/usr/lib/x86_64-linux-gnu/cmake
# The Qt build keeps the toolchain's path: a copy beside it outlives the checkout it came from.
cp "$toolchain" "$work/toolchain.cmake"
toolchain="$work/toolchain.cmake"

# --- qtbase -----------------------------------------------------------------------------------------
if ! done_ qtbase-configured; then
step "qtbase: configure"
rm -rf "$work/build/qtbase"
mkdir -p "$work/build/qtbase"
(cd "$work/build/qtbase" && run "$src/qt6-base/configure" -prefix "$prefix" \
  -release -shared -xplatform win32-g++ -qt-host-path /usr \
  -nomake examples -nomake tests \
  -no-dbus -no-opengl -no-ssl -no-icu -no-pkg-config \
  -no-feature-sql -no-feature-xml -no-feature-printsupport -no-feature-tabletevent -no-feature-vulkan \
  -no-feature-direct2d1_1 -no-feature-tuiotouch -no-feature-networklistmanager \
  -no-feature-textmarkdownreader -no-feature-textmarkdownwriter -no-feature-textodfwriter \
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir")
mark qtbase-configured
fi
if ! done_ qtbase-installed; then
step "qtbase: build ($jobs jobs; the long part)"
run cmake --build "$work/build/qtbase" --parallel "$jobs"
run cmake --install "$work/build/qtbase"
mark qtbase-installed
fi

# --- modules, configured against the new prefix ---------------------------------------------------
module() {
  local name="$1"; shift
  done_ "$name-installed" && return
  step "$name: configure, build, install"
  if ! done_ "$name-configured"; then
    rm -rf "$work/build/$name"
    run cmake -S "$src/$name" -B "$work/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" "$@"
    mark "$name-configured"
  fi
  run cmake --build "$work/build/$name" --parallel "$jobs"
  run cmake --install "$work/build/$name"
  mark "$name-installed"
}
# Qt Multimedia compiles its video shaders with the host's qsb and links nothing of Qt Shader Tools,
# so the host's shader macros stand in for a cross-built Qt Shader Tools (glslang, SPIRV-Cross).
shim="$work/shadertools"
mkdir -p "$shim"
cat > "$shim/Qt6ShaderToolsConfig.cmake" <<EOF
find_package(Qt6ShaderToolsTools $QT_VERSION EXACT CONFIG REQUIRED
             PATHS "$host_cmake_dir" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set(Qt6ShaderTools_FOUND TRUE)
EOF
cat > "$shim/Qt6ShaderToolsConfigVersion.cmake" <<EOF
set(PACKAGE_VERSION $QT_VERSION)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
if(PACKAGE_FIND_VERSION VERSION_EQUAL PACKAGE_VERSION)
  set(PACKAGE_VERSION_EXACT TRUE)
endif()
EOF
# No FFmpeg for Windows here: the Windows Media Foundation backend plays the sound effects. No
# spatial audio (nor Resonance Audio under it), no Multimedia Widgets: the app uses neither.
module qt6-multimedia -DQT_FEATURE_ffmpeg=OFF -DQT_FEATURE_spatialaudio=OFF \
  -DQt6ShaderTools_DIR="$shim" -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Widgets=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF

# WebP pictures in imported boards: Qt Image Formats' WebP plugin over its own copy of libwebp (the
# small TGA, WBMP and ICNS plugins come with it); no TIFF, MNG or JPEG 2000.
module qt6-imageformats -DQT_FEATURE_webp=ON -DQT_FEATURE_system_webp=OFF -DQT_FEATURE_tiff=OFF \
  -DQT_FEATURE_system_tiff=OFF -DQT_FEATURE_mng=OFF -DQT_FEATURE_jasper=OFF \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF

if [ ! -f "$prefix/plugins/imageformats/qwebp.dll" ]; then
  echo "Qt for Windows: the WebP plugin was not built (see $log)" >&2
  exit 1
fi
if [ ! -f "$prefix/plugins/multimedia/windowsmediaplugin.dll" ]; then
  echo "Qt for Windows: the Windows multimedia backend was not built (see $log)" >&2
  exit 1
fi

touch "$prefix/.complete"
# Build trees (~2 GB) and sources are no longer needed. Other recipes' results (and interrupted
# builds) go once unused for 30 days: checkouts of different recipes may share this cache, and
# each would otherwise delete the others' result at every build.
rm -rf "$work/build" "$src" "$stages" "$shim"
for old in "$cache"/qt-*-mingw64-*; do
  [ "$old" = "$work" ] && continue
  if [ -z "$(find "$old" -maxdepth 2 \( -name .complete -o -name build.log \) -mtime -30 -print -quit)" ]; then
    rm -rf "$old"
  fi
done
step "Qt $QT_VERSION for Windows ready"
echo "$prefix"
