#!/usr/bin/env bash
# make windows: builds Orvanel for 64-bit Windows (Release, stripped) with Debian's mingw-w64 and
# packages it in dist/:
#   dist/Orvanel/                          the portable folder (exe, Qt and mingw DLLs, plugins,
#                                          the asset bundle beside the exe, licences)
#   dist/Orvanel-VERSION-windows-x64.zip   that folder zipped
#   dist/Orvanel-VERSION-setup.exe         the 64-bit installer
# Qt for Windows is built once by build-qt.sh and cached outside the tree.
# BUILD_DIR (default build-windows) is also where make test-windows builds the tests.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD_DIR:-$root/build-windows}"
dist="$root/dist"
triple=x86_64-w64-mingw32

bash "$root/tools/install-deps.sh" windows
qt="$(bash "$here/build-qt.sh" | tail -n 1)"
libzip="$(bash "$here/build-libzip.sh" | tail -n 1)"

echo "Building Orvanel for Windows in $build"
# A build folder configured against another Qt (an older recipe) keeps that Qt's package paths in
# its cache: it starts afresh.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^Qt6_DIR:PATH=$qt/" "$build/CMakeCache.txt"; then
  echo "$build was configured against another Qt for Windows: configuring it afresh"
  rm -rf "$build"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_PREFIX_PATH="$qt;$libzip" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DORVANEL_BUILD_TESTS="${ORVANEL_BUILD_TESTS:-OFF}" > "$build.configure.log" 2>&1 \
  || { tail -n 30 "$build.configure.log"; exit 1; }
# Every executable the app ships: the app, the speech helper it starts from its own folder, and the
# command-line tool for personal vocabularies.
apps=(orvanel orvanel-speech orvanel-vocabulary)
cmake --build "$build" --target "${apps[@]}"

version="$(sed -n 's/^project(Orvanel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
app="$dist/Orvanel"
rm -rf "$app"
mkdir -p "$app"
for exe in "${apps[@]}"; do cp "$build/bin/$exe.exe" "$app/"; done

# The plugins Qt loads at run time: the Windows platform, the native style, JPEG (the background
# picture, imported pictures), GIF and WebP (imported pictures), the Windows Media Foundation backend
# that plays the notes, and the offscreen platform on which orvanel-vocabulary draws pictures
# without a window.
for plugin in platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll \
              imageformats/qjpeg.dll imageformats/qgif.dll imageformats/qwebp.dll \
              multimedia/windowsmediaplugin.dll; do
  mkdir -p "$app/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin" "$app/$plugin"
done

# The DLLs they import, from Qt's bin/ and the mingw-w64 runtime.
bash "$here/collect-dlls.sh" "$app" "$qt/bin"
find "$app" \( -name '*.exe' -o -name '*.dll' \) -exec "$triple-strip" --strip-unneeded {} +

# The asset bundle beside the executable, under the same paths as on Linux.
cp -r "$root/data/." "$app/"

# Licences: the app's, and those of the libraries shipped with it.
cp "$root/LICENSE" "$app/LICENSE.txt"
mkdir -p "$app/licences"
cp /usr/share/common-licenses/LGPL-3 "$app/licences/Qt-LGPL-3.0.txt"
cp /usr/share/common-licenses/GPL-3 "$app/licences/Qt-GPL-3.0.txt"
cp "/usr/share/doc/gcc-mingw-w64-base/copyright" "$app/licences/mingw-w64-gcc-runtime.txt"
cp "/usr/share/doc/mingw-w64-common/copyright" "$app/licences/mingw-w64-runtime.txt"
cat > "$app/licences/README.txt" <<EOF
Orvanel $version for Windows

Orvanel itself: MIT licence (LICENSE.txt). Its pictures, words and fonts: see ATTRIBUTION.md and
LICENSES/.

Qt $(basename "$(dirname "$qt")" | sed 's/^qt-\([0-9.]*\)-.*/\1/') (Qt6*.dll and the plugin folders) is used under the GNU LGPL version 3
(Qt-LGPL-3.0.txt, which adds to Qt-GPL-3.0.txt). It was built unchanged from Debian's source
packages qt6-base and qt6-multimedia, with these fixes from Orvanel's own repository
(tools/windows/qt-patches/): the Media Foundation library name (QTBUG-108383), lower-case Windows
header names and library names for mingw-w64, and no Resonance Audio where spatial audio is not
built. Those sources, with the patches and the
script that builds them (tools/windows/build-qt.sh), are where Orvanel's source is; you may
replace these DLLs with your own build of Qt 6.4.

libstdc++-6.dll and libgcc_s_seh-1.dll: GCC's runtime, GPL 3 with the GCC Runtime Library
Exception (mingw-w64-gcc-runtime.txt). libwinpthread-1.dll: mingw-w64's winpthreads, MIT-style
licence (mingw-w64-runtime.txt).

libzip $(sed -n 's/^LIBZIP_VERSION=//p' "$here/build-libzip.sh") (linked into orvanel.exe and orvanel-vocabulary.exe), which reads Open Board
(.obz) files: 3-clause BSD licence (libzip.txt). It was built from Debian's source package libzip
by tools/windows/build-libzip.sh, over zlib (zlib licence, zlib.txt) from Debian's
libz-mingw-w64-dev.
EOF
cp "$libzip/LICENSE-libzip.txt" "$app/licences/libzip.txt"
cp "$libzip/LICENSE-zlib.txt" "$app/licences/zlib.txt"

# The installer removes exactly what it installed: one line per file, then the folders, deepest
# first.
uninstall_list="$build/uninstall-files.nsh"
(cd "$app" && find . -type f | sed 's|^\./||; s|\$|$$|g' | sort | while read -r f; do
   printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
 done
 cd "$app" && find . -mindepth 1 -type d | sed 's|^\./||; s|\$|$$|g' | awk '{ print gsub("/", "/"), $0 }' | sort -rn | cut -d' ' -f2- |
 while read -r d; do printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"; done) > "$uninstall_list"

zip="$dist/Orvanel-$version-windows-x64.zip"
setup="$dist/Orvanel-$version-setup.exe"
rm -f "$zip" "$setup"
(cd "$dist" && zip -qr9 "$(basename "$zip")" Orvanel)
size_kb=$(du -sk "$app" | cut -f1)
makensis -V2 -DAPPDIR="$app" -DVERSION="$version" -DICON="$build/src/app/orvanel.ico" \
  -DOUTFILE="$setup" -DSIZE_KB="$size_kb" -DUNINSTALL_LIST="$uninstall_list" \
  "$root/packaging/windows/orvanel.nsi"

echo "Windows build ready in dist/:"
(cd "$dist" && du -sh Orvanel "$(basename "$zip")" "$(basename "$setup")")
