#!/usr/bin/env bash
# Runs the real app on a virtual display for a number of minutes while a pretend user taps,
# clicks and presses the switch key at random moments, and reports the app's memory over time.
# Usage: tools/soak.sh [MINUTES] [APP]      (make soak SOAK_MINUTES=30)
set -euo pipefail
minutes="${1:-10}"
here="$(cd "$(dirname "$0")/.." && pwd)"
app="${2:-$here/build/bin/orvanel}"
export ORVANEL_APP="$app" SOAK_SECONDS=$((minutes * 60))
exec xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  export XDG_RUNTIME_DIR="$(mktemp -d)"; chmod 700 "$XDG_RUNTIME_DIR"
  # An audio output (a null sink), so that speech and notes play and finish as on a real device.
  pulseaudio -D --exit-idle-time=-1 --disallow-exit >/dev/null 2>&1 || true
  "$ORVANEL_APP" > "$XDG_RUNTIME_DIR/console.log" 2>&1 &
  pid=$!
  sleep 3
  kb() { awk -v k="$2" '"'"'$1 == k":" {print $2}'"'"' "/proc/$1/$3" 2>/dev/null || echo 0; }
  start=$(date +%s); next_sample=$start; actions=0
  printf "%8s %10s %10s %8s\n" seconds rss_mb pss_mb actions
  samples=()
  while :; do
    now=$(date +%s); elapsed=$((now - start))
    kill -0 $pid 2>/dev/null || { echo "FAIL: the app exited after ${elapsed} s"; tail -20 "$XDG_RUNTIME_DIR/console.log"; exit 1; }
    if [ $now -ge $next_sample ]; then
      rss=$(kb $pid VmRSS status); pss=$(kb $pid Pss smaps_rollup)
      printf "%8d %10.1f %10.1f %8d\n" $elapsed $(echo "$rss/1024" | bc -l) $(echo "$pss/1024" | bc -l) $actions
      samples+=("$pss")
      next_sample=$((next_sample + 60))
    fi
    [ $elapsed -ge $SOAK_SECONDS ] && break
    r=$((RANDOM % 100))
    if [ $r -lt 50 ]; then xdotool key space
    elif [ $r -lt 90 ]; then xdotool mousemove $((RANDOM % 1280)) $((RANDOM % 800)) click 1
    else xdotool key Escape; fi
    actions=$((actions + 1))
    sleep "$(printf "0.%03d" $((RANDOM % 1000)))"; sleep $((RANDOM % 3))
  done
  first=${samples[1]:-${samples[0]}}; last=${samples[-1]}
  echo "PSS after the first minute: $((first / 1024)) MB; at the end: $((last / 1024)) MB; growth: $(( (last - first) / 1024 )) MB over $((SOAK_SECONDS / 60)) minutes, $actions actions"
  grep -c "" "$XDG_RUNTIME_DIR/console.log" | sed "s/^/console lines: /"
  grep -E "^Error" "$XDG_RUNTIME_DIR/console.log" | sort | uniq -c | sort -rn | head -10 || true
  kill $pid; wait $pid 2>/dev/null || true
  pulseaudio --kill >/dev/null 2>&1 || true
'
