#!/usr/bin/env bash
# Installs what building, packaging and testing the Windows version needs on Debian 12:
# the mingw-w64 cross compiler, Wine to run the result, NSIS for the installer, the host
# shader tools that Qt Multimedia's build calls, and what the headless test run uses.
# Idempotent: asks apt only for what is missing. Kept apart from tools/install-deps.sh: none of
# this is needed to build, run or test the Linux app.
set -euo pipefail

packages=(
  # cross compiler (posix threads: Qt needs std::thread) and its binutils (windres, objdump, strip)
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  # building Qt from Debian's source packages; the host Qt supplies moc, rcc, uic and qsb
  dpkg-dev xz-utils perl python3 cmake ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-shadertools-dev qt6-shader-baker
  # packaging
  nsis zip
  # running it: Wine in a virtual display, sound on a private PulseAudio
  wine64 xvfb xauth xdotool imagemagick bc pulseaudio pulseaudio-utils sox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
apt=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300)
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
