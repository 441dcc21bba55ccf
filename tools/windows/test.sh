#!/usr/bin/env bash
# make test-windows: (a) the Qt Test programs built for Windows, run under Wine by CTest, and
# (b) the smoke test of the installer and the installed app (smoke-test.sh). Runs after
# make windows, in the same build folder.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD_DIR:-$root/build-windows}"
. "$here/wine.sh"

qt="$(bash "$here/build-qt.sh" --prefix)"
gcc_dir="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"

echo "== Windows tests under Wine"
cmake -S "$root" -B "$build" -DORVANEL_BUILD_TESTS=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$here/run-test.sh" > "$build.configure.log" 2>&1 \
  || { tail -n 30 "$build.configure.log"; exit 1; }
cmake --build "$build"
wine_prefix "$build/wineprefix"
# Each test finds the Qt and mingw DLLs through WINEPATH; Wine maps / to Z:, so the tests' Linux
# paths (the source tree's data/) resolve as they are. A private PulseAudio lets the sound tests
# really play, and its PULSE_SERVER tells them there is one: Wine's sound goes there.
windows_path() { local p="Z:$1"; echo "${p//\//\\}"; }
export WINEPATH="$(windows_path "$qt/bin");$(windows_path "$gcc_dir");$(windows_path /usr/x86_64-w64-mingw32/lib)"
private_pulseaudio "$build/pulse" || { echo "no private PulseAudio: sound tests run without one"; unset PULSE_SERVER; }
trap '[ -n "${PULSE_PID:-}" ] && kill "$PULSE_PID" 2> /dev/null; "$WINESERVER" -k 2> /dev/null || true' EXIT
status=0
(cd "$build" && ctest --output-on-failure --no-tests=error --timeout 600) || status=1

echo "== Smoke test of the installer and the installed app"
version="$(sed -n 's/^project(Orvanel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
bash "$here/smoke-test.sh" "$root/dist/Orvanel-$version-setup.exe" "$build/smoke" || status=1
exit $status
