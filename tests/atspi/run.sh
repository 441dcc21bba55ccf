#!/usr/bin/env bash
# Runs the real app on a virtual display with the accessibility bus, and reads it as a screen
# reader would (AT-SPI), with tests/atspi/check_app.py or another check.
# Usage: run.sh APP_BINARY [CHECK_SCRIPT [APP_ARGUMENT...]]; with ORVANEL_SETUP_FILE set, the app
# starts with that set-up file.
set -euo pipefail
app="$1"
here="$(cd "$(dirname "$0")" && pwd)"
check="$(realpath "${2:-$here/check_app.py}")"
shift $(( $# < 2 ? $# : 2 ))
export ORVANEL_APP="$app" ORVANEL_ATSPI_CHECK="$check" ORVANEL_APP_ARGS="$*"
# -noreset, and the app started only once the display, the accessibility bus and its registry
# answer: see a11ysession.py.
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" dbus-run-session -- bash -c '
  set -euo pipefail
  export XDG_RUNTIME_DIR="$(mktemp -d)"; chmod 700 "$XDG_RUNTIME_DIR"
  # No set-up file of the user running the tests changes what the app does.
  export XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/config"
  # A check may bring a set-up file of its own.
  if [ -n "${ORVANEL_SETUP_FILE:-}" ]; then
    mkdir -p "$XDG_CONFIG_HOME/orvanel"; cp "$ORVANEL_SETUP_FILE" "$XDG_CONFIG_HOME/orvanel/orvanel.ini"
  fi
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  if ! /usr/bin/python3 "$(dirname "$ORVANEL_ATSPI_CHECK")/a11ysession.py" 40; then
    kill $launcher 2>/dev/null || true
    exit 1
  fi
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$ORVANEL_APP" $ORVANEL_APP_ARGS > "$XDG_RUNTIME_DIR/app.log" 2>&1 &
  app=$!
  status=0
  /usr/bin/python3 "$ORVANEL_ATSPI_CHECK" || status=$?
  kill $app 2>/dev/null || true
  wait $app 2>/dev/null || true
  kill $launcher 2>/dev/null || true
  if [ $status -ne 0 ]; then echo "--- app console ---"; cat "$XDG_RUNTIME_DIR/app.log"; fi
  exit $status
'
