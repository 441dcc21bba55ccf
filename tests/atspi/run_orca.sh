#!/usr/bin/env bash
# Runs the real app beside the real screen reader (Orca) on a virtual display, with a private
# D-Bus session, accessibility bus and HOME, and checks what Orca would say (check_orca.py).
# Orca refuses to start while another Orca of the same user runs anywhere on the machine, so
# the run gets a process namespace of its own when the system allows one.
# Usage: run_orca.sh APP_BINARY      Exit status 77: skipped (no display server can be started).
set -euo pipefail
app="$1"
here="$(cd "$(dirname "$0")" && pwd)"

if ! command -v orca > /dev/null; then
  echo "FAIL: Orca is not installed (tools/install-deps.sh installs it)"
  exit 1
fi
if ! command -v xvfb-run > /dev/null || ! command -v Xvfb > /dev/null; then
  echo "SKIP: no display server can be started (Xvfb is not installed)"
  exit 77
fi

started="$(mktemp)"
trap 'rm -f "$started"' EXIT

isolate=()
for candidate in "unshare --pid --fork --mount-proc --kill-child" \
                 "unshare --user --map-root-user --pid --fork --mount-proc --kill-child"; do
  if $candidate true 2> /dev/null; then
    # Process 1 of the namespace is a plain shell: it reaps what is orphaned inside, and ends
    # with the check.
    read -r -a isolate <<< "$candidate"
    isolate+=(bash -c '"$@"; exit $?' bash)
    break
  fi
done
if [ ${#isolate[@]} -eq 0 ]; then
  echo "note: no process namespace available; Orca starts only if no other Orca of this user runs"
fi

# The display server runs outside the namespace: its lock file names its process id, which the
# other X servers of the machine check. From inside, they could not see it (one would take its
# display), and the lock left when the namespace ends would name an id that may be alive outside
# (that display would stay taken). -noreset: see a11ysession.py.
# The display is up once the inner command runs; it leaves a mark to tell a failure to start
# the display from a failure of the check.
status=0
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "${isolate[@]}" dbus-run-session -- bash -c \
  'echo > "$0"; exec /usr/bin/python3 "$1" "$2"' "$started" "$here/check_orca.py" "$app" || status=$?
if [ $status -ne 0 ] && [ ! -s "$started" ]; then
  echo "SKIP: no display server can be started (Xvfb failed to start)"
  exit 77
fi
exit $status
