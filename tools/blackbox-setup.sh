#!/usr/bin/env bash
# A black-box look at the set-up: the real app with a set-up file of a 3.5 s scan and a 0.3 s
# hold time, on a virtual display. Prints when the lit home button changes, then whether a 0.1 s
# and a 0.5 s press of Space open the lit screen (screenshots in OUT).
#   xvfb-run -a -s "-screen 0 1280x800x24" tools/blackbox-setup.sh [APP] [OUT]
set -u
app="${1:-build/bin/orvanel}"; out="${2:-$(mktemp -d)}"

export XDG_CONFIG_HOME="$out/config"
# A runtime folder of its own: an Orvanel running in the session would otherwise take this start.
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p $XDG_CONFIG_HOME/orvanel
printf '[scan]\nperiod=3.5\n[switch]\nacceptance_time=0.3\n' > $XDG_CONFIG_HOME/orvanel/orvanel.ini
"$app" > "$out/console.txt" 2>&1 &
pid=$!
t0=$(date +%s.%N)
sleep 1
xdotool mousemove 640 700
lit() { # which home button has the red frame: 0,1,2 or -
  for i in 0 1 2; do
    y=$((305 + i*72))
    c=$(import -window root -crop 1x1+640+$y txt:- 2>/dev/null | tail -1 | grep -o 'srgb([0-9,]*)')
    [ "$c" = "srgb(244,67,54)" ] && { echo $i; return; }
  done
  echo -
}
prev=-
end=$(echo "$t0 + 16" | bc)
while (( $(echo "$(date +%s.%N) < $end" | bc) )); do
  l=$(lit)
  if [ "$l" != "$prev" ]; then echo "t=$(echo "$(date +%s.%N) - $t0" | bc | cut -c1-5) lit=$l"; prev=$l; fi
done
# A 0.1 s press, then a 0.5 s press.
xdotool keydown space; sleep 0.1; xdotool keyup space; sleep 0.3
import -window root "$out/after-short.png"
echo "after 0.1 s press: lit=$(lit)"
xdotool keydown space; sleep 0.5; xdotool keyup space; sleep 0.5
import -window root "$out/after-long.png"
echo "after 0.5 s press: lit=$(lit) (- : the home menu is no longer shown)"
kill $pid; wait $pid
