#!/usr/bin/env bash
# Installs the Debian package as a user would, starts the installed app, and removes it again.
# Usage: package.sh ORVANEL_DEB [OUT_DIR]
#   - lintian (no errors, no warnings), desktop-file-validate and appstreamcli validate on the
#     package's files; the Open Board media types and the desktop entry that takes them;
#   - apt-get install ./orvanel_….deb, so that apt resolves its dependencies, and the system's
#     media types then know Open Board files;
#   - no installed executable looks for libraries in the current folder (runpath.py);
#   - /usr/bin/orvanel, started from an empty folder on a virtual display, draws the home menu and
#     its scan moves (read from screenshots, kept in OUT_DIR), with its fonts loaded through the
#     links to the distribution's font files;
#   - apt-get purge orvanel leaves none of its files, and the packages the install added go too.
# Needs root (or sudo). Refuses to run when orvanel is already installed, so that the machine is
# left as it was found.
set -euo pipefail
deb=$(realpath "$1")
out=$(realpath -m "${2:-$(dirname "$deb")/test}")
here="$(cd "$(dirname "$0")" && pwd)"
SUDO=""; if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
apt=($SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
step() { echo "== $*"; }

if dpkg-query -W -f='${Status}' orvanel 2>/dev/null | grep -q "installed"; then
  echo "orvanel is already installed here; remove it first (apt-get purge orvanel)." >&2
  exit 2
fi
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-package.XXXXXX")
chmod 755 "$work"            # apt reads the package as its own user
added=()
cleanup() {
  if dpkg-query -W -f='${Status}' orvanel 2>/dev/null | grep -q "installed"; then
    "${apt[@]}" purge orvanel > "$work/purge.log" 2>&1 || cat "$work/purge.log"
  fi
  if [ ${#added[@]} -gt 0 ]; then
    echo "== removing what the install added: ${added[*]}"
    "${apt[@]}" purge "${added[@]}" > "$work/purge-added.log" 2>&1 || cat "$work/purge-added.log"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

step "checks of the package's files"
cp "$deb" "$work/"
pkg="$work/$(basename "$deb")"
dpkg-deb -x "$pkg" "$work/root"
lintian --info --display-level ">=warning" "$pkg" > "$work/lintian.txt" 2>&1 || true
cat "$work/lintian.txt"
if grep -q "^[EW]: " "$work/lintian.txt"; then fail "lintian reports errors or warnings"; fi
for desktop in "$work"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$desktop" || fail "desktop-file-validate $(basename "$desktop")"
done
# Opening an Open Board file from the desktop: its media types, and the entry that takes them.
board_types=(application/x-obf application/x-obz)
mapfile -t mime_files < <(ls "$work"/root/usr/share/mime/packages/*.xml 2>/dev/null)
if [ ${#mime_files[@]} -ne 1 ]; then fail "one media type file in /usr/share/mime/packages, found ${#mime_files[@]}"; fi
for type in "${board_types[@]}"; do
  glob="*.${type#application/x-}"
  for f in "${mime_files[@]}"; do
    grep -q "<mime-type type=\"$type\">" "$f" && grep -qF "<glob pattern=\"$glob\"/>" "$f" \
      || fail "$(basename "$f") does not define $type for $glob"
  done
  grep -q "^MimeType=.*$type;" "$work"/root/usr/share/applications/*.desktop || fail "the desktop entry does not take $type"
done
grep -q "^Exec=orvanel %f$" "$work"/root/usr/share/applications/*.desktop || fail "the desktop entry is not given the file"
for meta in "$work"/root/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net "$meta" || fail "appstreamcli validate $(basename "$meta")"
done

step "apt-get install ./$(basename "$deb")"
before=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 ~ /^ii/ {print $2}' | sort)
will=$(cd "$work" && "${apt[@]}" install -s "./$(basename "$deb")" | awk '/^Inst / {print $2}' | sort)
(cd "$work" && "${apt[@]}" install "./$(basename "$deb")") > "$work/install.log" 2>&1 \
  || { cat "$work/install.log"; echo "FAIL: apt-get install"; exit 1; }
after=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 ~ /^ii/ {print $2}' | sort)
# Only what this install brought in: installed now, not before, and in apt's own plan.
mapfile -t added < <(comm -13 <(echo "$before") <(echo "$after") | grep -vx orvanel | comm -12 - <(echo "$will"))
dpkg -L orvanel | grep -vx "/." > "$out/files.txt"
echo "installed $(grep -c . "$out/files.txt") paths; extra packages: ${added[*]:-none}"

# shared-mime-info's trigger has put the types into the system's database.
if [ -f /usr/share/mime/globs2 ]; then
  for type in "${board_types[@]}"; do
    grep -qF ":$type:*.${type#application/x-}" /usr/share/mime/globs2 || fail "$type is not in the system's media types after the install"
  done
  echo "the system's media types know ${board_types[*]}"
fi

step "library search paths of the installed executables"
mapfile -t installed_files < <(while read -r f; do [ -f "$f" ] && [ ! -L "$f" ] && echo "$f"; done < "$out/files.txt")
/usr/bin/python3 "$here/runpath.py" --label "the installed files" "${installed_files[@]}" || fail "library search paths of the installed executables"

step "/usr/bin/orvanel from an empty folder on a virtual display"
mkdir -m 700 "$work/home" "$work/runtime" "$work/cwd"
rm -f "$out"/shot-*.png
ORVANEL_OUT="$out" ORVANEL_WORK="$work" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  cd "$ORVANEL_WORK/cwd"
  /usr/bin/orvanel > "$ORVANEL_WORK/app.log" 2>&1 &
  app=$!
  # The home menu: the blue title bar and the light yellow first button; the red frame of the
  # lit button, found down the column x = 60, moves every 2 s.
  column() { /usr/bin/convert "$1" -alpha off -depth 8 -crop 1x800+60+0 +repage txt:-; }
  first_row() { awk -F"[,:]" -v colour="#$2" "index(\$0, colour) {print \$2; exit}" "$1"; }
  title() { /usr/bin/convert "$1" -alpha off -depth 8 -format "%[hex:p{640,20}]" info:; }
  first="" status=1
  for i in $(seq 1 60); do
    sleep 0.5
    kill -0 $app 2>/dev/null || { echo "the app ended early"; break; }
    shot="$ORVANEL_OUT/shot-$i.png"
    /usr/bin/import -window root "$shot" 2>/dev/null || continue
    column "$shot" > "$shot.txt"
    row=$(first_row "$shot.txt" F44336)
    if [ "$(title "$shot")" != 2196F3 ] || [ -z "$(first_row "$shot.txt" FFFF8D)" ] || [ -z "$row" ]; then
      rm -f "$shot" "$shot.txt"; continue
    fi
    rm -f "$shot.txt"
    if [ -z "$first" ]; then first=$row; echo "home menu drawn, lit row at y=$row"; mv "$shot" "$ORVANEL_OUT/home.png"; continue; fi
    if [ "$row" != "$first" ]; then echo "scan moved: lit row at y=$row"; mv "$shot" "$ORVANEL_OUT/home-moved.png"; status=0; break; fi
    rm -f "$shot"
  done
  kill $app 2>/dev/null || true
  wait $app 2>/dev/null || true
  exit $status
' || { fail "the installed app did not draw the home menu with a moving scan"; echo "--- app console ---"; cat "$work/app.log"; }
# The app starts speech-dispatcher under this XDG_RUNTIME_DIR; stop that one daemon.
for pidfile in "$work"/runtime/speech-dispatcher/pid/*.pid; do
  if [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null; then echo "stopped the app's speech-dispatcher"; fi
done
if grep -q "^Error loading font" "$work/app.log"; then
  fail "the installed app could not load its fonts:"; grep "^Error loading font" "$work/app.log"
fi
if [ -n "$(ls -A "$work/cwd")" ]; then fail "the app wrote into the folder it was started from: $(ls -A "$work/cwd")"; fi

step "apt-get purge orvanel"
"${apt[@]}" purge orvanel > "$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge"; }
left=()
while read -r path; do
  if [ -L "$path" ] || { [ -e "$path" ] && [ ! -d "$path" ]; }; then left+=("$path"); fi
done < "$out/files.txt"
# A folder may stay only if another package owns it.
mapfile -t dirs < <(while read -r path; do [ -d "$path" ] && echo "$path"; done < "$out/files.txt")
if [ ${#dirs[@]} -gt 0 ]; then
  owned=$( (dpkg-query -S "${dirs[@]}" 2>/dev/null || true) | sed 's/^.*: //' | sort -u)
  for d in "${dirs[@]}"; do grep -qxF "$d" <<< "$owned" || left+=("$d/"); done
fi
if [ ${#left[@]} -gt 0 ]; then fail "left after purge: ${left[*]}"; else echo "nothing of the package is left"; fi

if [ $failures -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "package test passed"
