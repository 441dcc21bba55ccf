#!/usr/bin/env bash
# Installs the Debian packages Orvanel needs, in groups:
#   install-deps.sh run build    what `make run` needs: running the app, and building it
#   install-deps.sh              everything for Linux, tests included (what `make test` needs)
#   install-deps.sh windows      the Windows build and its tests under Wine (make windows)
# Groups: run (the app at run time), build (compiling and packaging), test (tests, fuzzing,
# screenshots, profiling, package checks), windows (none of it is needed for the Linux app).
# Idempotent: asks apt only for what is missing, and refreshes the package lists only then.
set -euo pipefail

run=(
  # Qt's run-time pieces that no library link pulls in: image formats
  libqt6svg6 qt6-image-formats-plugins
  # speech: the daemon and its voice
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  # sound: Qt Multimedia plays through GStreamer
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # fonts: Latin and Tamil
  fonts-dejavu-core fonts-lohit-taml
)

build=(
  g++ cmake ninja-build make pkg-config
  qt6-base-dev qt6-declarative-dev qt6-multimedia-dev qt6-svg-dev libspeechd-dev
  # reading Open Board (.obz) archives for personal vocabularies; brings the run-time libzip4
  libzip-dev
  # the Debian package (make deb): hardening flags, dpkg-shlibdeps, and CPack's look at each file
  dpkg-dev file
)

test=(
  # fuzzing (make fuzz)
  clang-14 libclang-rt-14-dev
  # headless tests and screenshots
  xvfb xauth xdotool imagemagick bc sox pulseaudio pulseaudio-utils
  # reading the app through the accessibility bus (AT-SPI)
  at-spi2-core dbus dbus-x11 python3 python3-pyatspi
  # the screen reader that the auditory-scanning test (atspi.orca) runs beside the app
  orca
  # the asset bundle check (tools/verify-bundle.py) also runs on python3
  # profiling what make bench measures (callgrind, massif)
  valgrind
  # checking the Debian package (make test-deb)
  lintian desktop-file-utils appstream
)

windows=(
  # cross compiler (posix threads: Qt needs std::thread) and its binutils (windres, objdump, strip)
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  # building Qt from Debian's source packages; the host Qt supplies moc, rcc, uic and qsb
  dpkg-dev xz-utils perl python3 cmake ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-shadertools-dev qt6-shader-baker
  # libzip for Windows, built from Debian's source package over the cross toolchain's zlib
  libz-mingw-w64-dev
  # packaging: the installer, the zip, the icon
  nsis zip imagemagick
  # running it: Wine in a virtual display, sound on a private PulseAudio
  wine64 xvfb xauth xdotool bc pulseaudio pulseaudio-utils sox
)

groups=("$@")
if [ ${#groups[@]} -eq 0 ]; then groups=(run build test); fi
packages=()
for group in "${groups[@]}"; do
  case "$group" in
    run) packages+=("${run[@]}") ;;
    build) packages+=("${build[@]}") ;;
    test) packages+=("${test[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    *) echo "install-deps.sh: unknown group '$group' (run, build, test or windows)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The test group's one tool from npm: an Open Board reader that is not ours, pinned by the lock
# file beside its test, installed once per lock file into the user's cache (outside the clone).
install_obf_reader() {
  local root lock hash dir
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  lock="$root/tests/obf/package-lock.json"
  command -v node > /dev/null && command -v npm > /dev/null || return 0
  hash="$(cat "$root/tests/obf/package.json" "$lock" | sha256sum | cut -c1-12)"
  dir="${XDG_CACHE_HOME:-$HOME/.cache}/orvanel/obf-reader-$hash"
  [ -d "$dir/node_modules" ] && return 0
  echo "Installing the Open Board reader for the tests (npm, pinned)"
  rm -rf "$dir.tmp"
  mkdir -p "$dir.tmp"
  cp "$root/tests/obf/package.json" "$lock" "$dir.tmp/"
  # No install scripts: the reader's optional native parts (for other formats) are not needed.
  (cd "$dir.tmp" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  rm -rf "$dir"
  mv "$dir.tmp" "$dir"
}
wants_test=false
for group in "${groups[@]}"; do [ "$group" = test ] && wants_test=true; done

if [ ${#missing[@]} -eq 0 ]; then
  if $wants_test; then install_obf_reader; fi
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# env: sudo would drop the variable. The lock time-out waits for another apt run (an automatic
# update, say) instead of failing at once.
apt=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300)
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
if $wants_test; then install_obf_reader; fi
