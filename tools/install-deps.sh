#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Orvanel needs.
# Idempotent: asks apt only for what is missing, and refreshes the package lists only then.
# Given package names, installs those instead (the Windows tools' own step uses this).
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build make pkg-config
  # fuzzing (make fuzz)
  clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-declarative-dev qt6-speech-dev qt6-multimedia-dev qt6-svg-dev
  libqt6svg6 qt6-image-formats-plugins
  # speech and sound at run time
  qt6-speech-speechd-plugin speech-dispatcher speech-dispatcher-espeak-ng espeak-ng libspeechd-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # fonts: Latin and Tamil
  fonts-dejavu-core fonts-lohit-taml
  # headless tests and screenshots
  xvfb xauth xdotool imagemagick bc sox pulseaudio pulseaudio-utils
  # reading the app through the accessibility bus (AT-SPI)
  at-spi2-core dbus dbus-x11 python3 python3-pyatspi
  # the asset bundle check (tools/verify-bundle.py) also runs on python3
  # profiling what make bench measures (callgrind, massif)
  valgrind
)
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
