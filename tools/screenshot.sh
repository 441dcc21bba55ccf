#!/usr/bin/env bash
# Starts the real app on a virtual display and takes screenshots of the whole screen.
# Usage: tools/screenshot.sh OUT_PREFIX SECONDS... [-- XDOTOOL_SCRIPT]
#   tools/screenshot.sh /tmp/home 1 3        -> /tmp/home-1.png, /tmp/home-3.png
# XDOTOOL_SCRIPT, if given, is a file of lines "AT_SECONDS x y" where the mouse clicks.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
app="${ORVANEL_BIN:-$here/build/bin/orvanel}"
prefix="$1"; shift
times=(); clicks=""
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then clicks="$2"; break; fi
  times+=("$1"); shift
done
# A runtime folder of its own: an Orvanel running in the session would otherwise take this start
# (one Orvanel per session), and the screenshots would show nothing of this one.
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export ORVANEL_SHOT_PREFIX="$prefix" ORVANEL_SHOT_TIMES="${times[*]}" ORVANEL_CLICKS="$clicks" ORVANEL_APP="$app"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$ORVANEL_APP" > "$ORVANEL_SHOT_PREFIX.console.txt" 2>&1 &
  pid=$!
  start=$(date +%s.%N)
  events=()
  for t in $ORVANEL_SHOT_TIMES; do events+=("$t shot"); done
  if [ -n "$ORVANEL_CLICKS" ]; then while read -r t x y; do [ -n "$t" ] && events+=("$t click $x $y"); done < "$ORVANEL_CLICKS"; fi
  printf "%s\n" "${events[@]}" | sort -g | while read -r t kind x y; do
    now=$(date +%s.%N); wait_for=$(echo "$start + $t - $now" | bc -l)
    if (( $(echo "$wait_for > 0" | bc -l) )); then sleep "$wait_for"; fi
    if [ "$kind" = shot ]; then /usr/bin/import -window root "$ORVANEL_SHOT_PREFIX-$t.png"
    else xdotool mousemove --sync "$x" "$y" click 1; fi
  done
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
'
