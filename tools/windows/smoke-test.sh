#!/usr/bin/env bash
# The installed Windows app under Wine, on a virtual display: a silent install of the installer,
# the real orvanel.exe from where it was installed (home menu drawn, the scan moving every 2 s, a
# click opening the category board, a xylophone note heard on a private PulseAudio, speech failing
# cleanly, idle CPU), the Start menu's set-up shortcut opening the set-up window, then a silent
# uninstall that must leave nothing behind.
#
#   smoke-test.sh SETUP_EXE WORK_DIR
# Screenshots and the app's console go to WORK_DIR. ORVANEL_SMOKE_IDLE_SECONDS (default 10) is how
# long the idle CPU is measured. Ends with "N passed, M failed"; exits 1 when a check failed.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
setup="$(realpath "$1")"
work="$(realpath -m "$2")"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "${BASH_SOURCE[0]}" "$@"
fi

. "$here/wine.sh"
rm -rf "$work/shots" "$work/pulse"
mkdir -p "$work/shots"
wine_prefix "$work/wineprefix"
drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/Orvanel"
link="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvanel.lnk"
setup_link="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvanel Set-up.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvanel'

passed=0 failed=0
check() { # check NAME CONDITION-COMMAND...
  local name="$1"; shift
  if "$@"; then passed=$((passed + 1)); echo "PASS $name"; else failed=$((failed + 1)); echo "FAIL $name"; fi
}
# Everything Windows keeps, less the temporary folders (NSIS's uninstaller runs from a copy in
# Temp, which Windows removes at the next start).
snapshot() { (cd "$drive_c" && find . -not -path './users/*/Temp*' -not -path './windows/temp*' | sort); }

pulse_ok=0
private_pulseaudio "$work/pulse" && pulse_ok=1
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2> /dev/null
  "$WINESERVER" -k 2> /dev/null
  [ -n "${PULSE_PID:-}" ] && kill "$PULSE_PID" 2> /dev/null
}
trap cleanup EXIT
# Asks the app to close as a user would (taskkill without /f), then makes sure nothing of it is left.
close_app() {
  "$WINE" taskkill /im orvanel.exe > /dev/null 2>&1
  for _ in $(seq 20); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.5; done
  "$WINE" taskkill /f /im orvanel.exe > /dev/null 2>&1
  "$WINE" taskkill /f /im orvanel-speech.exe > /dev/null 2>&1
  "$WINESERVER" -w
  app_pid=""
}

# --- install ----------------------------------------------------------------------------------------
snapshot > "$work/before-install.txt"
# Another program already owns .obf: the installer must leave it the default and only join its
# "Open with" list; .obz is nobody's, so Orvanel becomes its default.
reg_default() { "$WINE" reg query "$1" /ve 2> /dev/null | tr -d '\r' | awk '/REG_SZ/ { sub(/^.*REG_SZ[ \t]+/, ""); print }'; }
"$WINE" reg add 'HKLM\Software\Classes\.obf' /ve /d Other.Board /f > /dev/null 2>&1
"$WINE" "$setup" /S
"$WINESERVER" -w
check "installed into Program Files" test -f "$installed/orvanel.exe"
check "asset bundle beside the exe" test -f "$installed/lib/assets/english_category.json"
check "Start-menu shortcut" test -f "$link"
check "Start-menu set-up shortcut" test -f "$setup_link"
check "Apps & features entry" "$WINE" reg query "$uninstall_key" /v UninstallString
check ".obz files open in Orvanel" [ "$(reg_default 'HKLM\Software\Classes\.obz')" = Orvanel.OpenBoard ]
check "open command of Open Board files" \
  [ "$(reg_default 'HKLM\Software\Classes\Orvanel.OpenBoard\shell\open\command')" = '"C:\Program Files\Orvanel\orvanel.exe" "%1"' ]
other_obf_kept_and_orvanel_offered() {
  [ "$(reg_default 'HKLM\Software\Classes\.obf')" = Other.Board ] \
    && "$WINE" reg query 'HKLM\Software\Classes\.obf\OpenWithProgids' /v Orvanel.OpenBoard > /dev/null 2>&1
}
check "another program's .obf default kept; Orvanel under Open with" other_obf_kept_and_orvanel_offered

# --- the app --------------------------------------------------------------------------------------------
shot() { import -window root "$work/shots/$1.png"; }
# The bounding box ("W H X Y") of one colour in a screenshot: the scan highlight's red
# (0xF44336), or the home buttons' own colours.
red=F44336 yellow=FFFF8D blue=448AFF green=69F0AE
box() {
  convert "$work/shots/$1.png" -fuzz 3% -fill black +opaque "#$2" -fill white -opaque "#$2" \
    -trim -format '%w %h %X %Y' info: 2> /dev/null | tr -d '+'
}
red_box() { box "$1" "$red"; }
centre_of() { local w h x y; read -r w h x y <<< "$(box "$1" "${2:-$red}")"; echo "$((x + w / 2)) $((y + h / 2))"; }
# The highlight is on something at least MIN_HEIGHT (default 30) pixels high: a button or a card.
big_box() { local w h x y; read -r w h x y <<< "$(red_box "$1")"; [ "${w:-0}" -gt 100 ] && [ "${h:-0}" -gt "${2:-30}" ]; }
# The "Language Not Supported" dialog dims the whole window, so the only pure white left is its box:
# 560 pixels wide on this window, a few lines high, in the middle.
dialog_shown() {
  local w h x y
  read -r w h x y <<< "$(box "$1" FFFFFF)"
  [ "${w:-0}" -ge 520 ] && [ "${w:-0}" -le 600 ] && [ "${h:-0}" -ge 80 ] && [ "${h:-0}" -le 400 ] \
    && [ $((x + w / 2)) -gt 540 ] && [ $((x + w / 2)) -lt 740 ]
}
# A screenshot once the scan highlight is on a card, not on a button of the bottom row (a new
# screen shows none for a moment), so that a click chooses the card.
lit_shot() { for _ in $(seq 40); do shot "$1"; big_box "$1" 100 && return; sleep 0.25; done; }
click() { xdotool mousemove --sync "$1" "$2" click 1; }
console_has() { grep -q -- "$1" "$work/console.txt"; }
cpu_ticks() { # user + system ticks of every process of the installed app (app and helpers)
  local total=0 p
  for p in $(pgrep -f 'Program Files.Orvanel.orvanel'); do
    total=$((total + $(awk '{ print $14 + $15 }' "/proc/$p/stat" 2> /dev/null || echo 0)))
  done
  echo "$total"
}

(cd "$work" && exec "$WINE" 'C:\Program Files\Orvanel\orvanel.exe' > "$work/console.txt" 2>&1) &
app_pid=$!
for _ in $(seq 120); do
  sleep 1
  shot probe
  big_box probe && break
done
sleep 0.5
shot home-1
sleep 2
shot home-2
check "home menu drawn with its scan highlight" big_box home-1
check "scan highlight moved after 2 s" [ "$(red_box home-1)" != "$(red_box home-2)" ]
cp "$work/shots/home-1.png" "$work/shots/home.png"

# "Picture Communication" (light yellow), clicked directly.
read -r x y <<< "$(centre_of home-1 "$yellow")"
click "$x" "$y"
sleep 3
lit_shot category-board
check "click opened the category board" console_has "The width: "

# A card of the board, then a symbol: speech under Wine has no voice for the language, so the
# request must end cleanly: the "Language Not Supported" dialog on the screen after the voices'
# languages on the console ("null" or "[...]"), or one "Error speaking: " line, within the 20 s
# a request may take. The dialog closes itself after 5 s, so the screen is watched meanwhile.
read -r x y <<< "$(centre_of category-board)"
click "$x" "$y"
sleep 3
lit_shot symbol-board
read -r x y <<< "$(centre_of symbol-board)"
click "$x" "$y"
speech_end="nothing" deadline=$((SECONDS + 25))
while [ $SECONDS -lt $deadline ]; do
  sleep 0.5
  if console_has '^Error speaking: '; then speech_end="an error line"; break; fi
  shot speech
  if dialog_shown speech; then speech_end="the dialog"; break; fi
done
sleep 1
errors=$(grep -c '^Error speaking: ' "$work/console.txt")
echo "speech ended with ${speech_end}; console: $errors error line(s)"
no_error_and_languages_line() { [ "$errors" -eq 0 ] && tr -d '\r' < "$work/console.txt" | grep -qE '^(null|\[.*\])$'; }
case "$speech_end" in
  "the dialog") check "speech failed cleanly (the dialog, after the languages line)" no_error_and_languages_line ;;
  "an error line") check "speech failed cleanly (one error line)" [ "$errors" -eq 1 ] ;;
  *) check "speech failed cleanly (no dialog and no error line within 25 s)" false ;;
esac
check "the app is still running after speech" kill -0 "$app_pid"
xdotool key Escape; sleep 1; xdotool key Escape; sleep 1; xdotool key Escape; sleep 2

# Idle on the home menu: the CPU the app (and any helper it started) uses.
idle="${ORVANEL_SMOKE_IDLE_SECONDS:-10}"
t0=$(cpu_ticks); sleep "$idle"; t1=$(cpu_ticks)
cpu=$(echo "scale=1; ($t1 - $t0) * 100 / $(getconf CLK_TCK) / $idle" | bc)
echo "idle CPU on the home menu over ${idle} s: ${cpu}% of one core"
check "idle on the home menu (${cpu}% < 20%)" [ "$(echo "$cpu < 20" | bc)" = 1 ]

# The xylophone (blue). Its frame starts on Note 1; a tap anywhere plays the framed bar.
shot home-idle
read -r x y <<< "$(centre_of home-idle "$blue")"
click "$x" "$y"
sleep 2
shot xylophone
# Under Wine 8, Qt's Windows audio output leaves some plays silent in a pattern set by timing alone
# (a bare QSoundEffect in a window shows the same), so a tap is tried up to three times: the check
# is that the whole path, from the tap to the sound device, works.
if [ "$pulse_ok" = 1 ]; then
  heard=0
  for tap in 1 2 3; do
    parec -d orvanel_null.monitor --rate=44100 --channels=1 --format=s16le --raw > "$work/note.raw" 2> /dev/null &
    rec=$!
    sleep 1
    click 640 500
    sleep 2.5
    kill "$rec" 2> /dev/null; wait "$rec" 2> /dev/null
    rms=$(sox -t raw -r 44100 -e signed -b 16 -c 1 "$work/note.raw" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
    echo "recorded note, tap $tap: RMS ${rms:-none}"
    if [ "$(echo "${rms:-0} > 0.005" | bc)" = 1 ]; then heard=$tap; break; fi
  done
  check "xylophone tap heard" [ "$heard" -gt 0 ]
else
  check "private PulseAudio started" false
fi
xdotool key Escape; sleep 1

# The about page, for the record.
# "About Us", the lowest of the green buttons (Settings is the other).
shot home-end
read -r w h x y <<< "$(box home-end "$green")"
click $((x + w / 2)) $((y + h - 12))
sleep 2
shot about

# --- close and uninstall ------------------------------------------------------------------------------
# Closed as a user closes it (taskkill without /f asks the window to close).
"$WINE" taskkill /im orvanel.exe > /dev/null 2>&1
for _ in $(seq 20); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.5; done
check "the app closed when asked" bash -c "! kill -0 $app_pid 2> /dev/null"
# Checked before anything else is ended, in this shell (a "bash -c" would find its own command line).
no_helper_left() { ! pgrep -f 'Program Files.Orvanel' > /dev/null; }
for _ in $(seq 20); do no_helper_left && break; sleep 0.5; done
check "no helper process left after the app" no_helper_left
"$WINE" taskkill /f /im orvanel.exe > /dev/null 2>&1
"$WINE" taskkill /f /im orvanel-speech.exe > /dev/null 2>&1
"$WINESERVER" -w
app_pid=""

# The Start menu's "Orvanel Set-up", opened as Explorer opens a shortcut: the app with the
# caregiver's window on top of it.
(cd "$work" && exec "$WINE" start /wait /unix "$setup_link" > "$work/console-setup.txt" 2>&1) &
app_pid=$!
setup_window_open() { xdotool search --onlyvisible --name '^Set up Orvanel$' > /dev/null 2>&1; }
for _ in $(seq 60); do setup_window_open && break; sleep 1; done
sleep 1
shot setup-window
check "the set-up shortcut opens the set-up window" setup_window_open
close_app

# A board file opened as Explorer opens it, through the installer's file type: Orvanel starts with
# the set-up window, which offers the file's import.
cp "$root/tests/fixtures/boards/path_images.obz" "$work/School words.obz"
(cd "$work" && exec "$WINE" start /wait /unix "$work/School words.obz" > "$work/console-open.txt" 2>&1) &
app_pid=$!
for _ in $(seq 60); do setup_window_open && break; sleep 1; done
sleep 1
shot board-file-opened
check "a double-clicked .obz opens the set-up window" setup_window_open
close_app

# A personal vocabulary: an Open Board set imported with the installed command-line tool, chosen
# for English, and shown by the app. Its two categories fill only the top row of the board where
# the built-in board fills two rows.
tool='C:\Program Files\Orvanel\orvanel-vocabulary.exe'
board="$root/tests/fixtures/boards/path_images.obz"
"$WINE" "$tool" import "Z:${board//\//\\}" --name smoke 2>&1 | tr -d '\r' > "$work/import.txt"
check "orvanel-vocabulary imports a board set (pictures read from the zip)" grep -q '^Pictures found: 1$' "$work/import.txt"
# WebP through the installed Qt plugin; SVG through Direct2D where the system has its SVG
# documents (Windows 10), else a placeholder card with the reason (Wine has none).
formats="$root/tests/fixtures/boards/formats.obf"
"$WINE" "$tool" import "Z:${formats//\//\\}" --name formats 2>&1 | tr -d '\r' > "$work/import-formats.txt"
check "orvanel-vocabulary reads WebP, and SVG or says why not" bash -c \
  "grep -q '^Pictures found: 2\$' '$work/import-formats.txt' ||
   { grep -q '^Pictures found: 1\$' '$work/import-formats.txt' && grep -q 'is SVG, which this system cannot draw' '$work/import-formats.txt'; }"
"$WINE" "$tool" remove formats 2>&1 | tr -d '\r' >> "$work/import-formats.txt"
"$WINE" "$tool" use smoke --language english 2>&1 | tr -d '\r' >> "$work/import.txt"
(cd "$work" && exec "$WINE" 'C:\Program Files\Orvanel\orvanel.exe' > "$work/console-vocabulary.txt" 2>&1) &
app_pid=$!
for _ in $(seq 60); do sleep 1; shot probe; big_box probe && break; done
read -r x y <<< "$(centre_of probe "$yellow")"
click "$x" "$y"
sleep 3
lit_shot vocabulary-category-board
cards_height() { local w h x y; read -r w h x y <<< "$(box "$1" FFFFFF)"; echo "${h:-0}"; }
echo "white card area height: built-in board $(cards_height category-board) px, personal $(cards_height vocabulary-category-board) px"
check "the app shows the personal vocabulary's category board" \
  [ "$(cards_height vocabulary-category-board)" -lt 350 -a "$(cards_height category-board)" -gt 500 ]
read -r x y <<< "$(centre_of vocabulary-category-board)"
click "$x" "$y"
sleep 3
shot vocabulary-symbol-board
close_app
"$WINE" "$tool" use builtin --language english 2>&1 | tr -d '\r' >> "$work/import.txt"
"$WINE" "$tool" remove smoke 2>&1 | tr -d '\r' >> "$work/import.txt"
check "orvanel-vocabulary removes it" bash -c "! ls '$drive_c'/users/*/AppData/Local/orvanel/vocabularies/smoke > /dev/null 2>&1"
# The person's settings and vocabularies are theirs: the uninstaller keeps them, so the test
# removes what it made itself before comparing.
rm -rf "$drive_c"/users/*/AppData/Local/orvanel "$drive_c"/users/*/AppData/Roaming/orvanel
"$WINE" 'C:\Program Files\Orvanel\uninstall.exe' /S
"$WINESERVER" -w
snapshot > "$work/after-uninstall.txt"
check "uninstall removed the folder" test ! -e "$installed"
check "uninstall removed the shortcut" test ! -e "$link"
check "uninstall removed the set-up shortcut" test ! -e "$setup_link"
check "uninstall removed the Apps & features entry" bash -c "! '$WINE' reg query '$uninstall_key' > /dev/null 2>&1"
board_type_gone() {
  ! "$WINE" reg query 'HKLM\Software\Classes\Orvanel.OpenBoard' > /dev/null 2>&1 \
    && ! "$WINE" reg query 'HKLM\Software\Classes\.obz' > /dev/null 2>&1 \
    && ! "$WINE" reg query 'HKLM\Software\Classes\.obf\OpenWithProgids' > /dev/null 2>&1
}
check "uninstall removed the Open Board file type" board_type_gone
check "uninstall kept another program's .obf default" [ "$(reg_default 'HKLM\Software\Classes\.obf')" = Other.Board ]
check "uninstall left nothing behind" diff "$work/before-install.txt" "$work/after-uninstall.txt"

echo "smoke test: console of the app in $work/console.txt, screenshots in $work/shots/"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
