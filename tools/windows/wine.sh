# Sourced by the Windows scripts: how Wine is run here. Debian's wine64 puts no "wine" on PATH.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
# No Mono or Gecko install prompts, no debug chatter.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# A Wine prefix of our own at $1, made once (about 10 s).
wine_prefix() {
  export WINEPREFIX="$1"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$WINE" wineboot --init > /dev/null 2>&1
    "$WINESERVER" -w
  fi
}

# A private PulseAudio with one null sink ("orvanel_null") in the folder $1, for Wine's sound:
# sets PULSE_SERVER and PULSE_PID.
private_pulseaudio() {
  local dir="$1"
  mkdir -p "$dir"
  chmod 700 "$dir"
  HOME="$dir" XDG_RUNTIME_DIR="$dir" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-level=error --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
    --load="module-null-sink sink_name=orvanel_null rate=44100" > "$dir/pulse.log" 2>&1 &
  PULSE_PID=$!
  for _ in $(seq 100); do [ -S "$dir/native" ] && break; sleep 0.1; done
  export PULSE_SERVER="unix:$dir/native"
  [ -S "$dir/native" ]
}
