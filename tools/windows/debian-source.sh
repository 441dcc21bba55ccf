# Sourced by the scripts that build libraries for Windows from Debian's own source packages.
#
#   fetch_debian_sources CACHE PACKAGE[=VERSION]...
#
# Downloads the packages' .dsc files and tarballs into CACHE/downloads (kept between recipes:
# apt-get skips what it already has) through a private apt state under CACHE/apt: the deb-src twins
# of the machine's own deb entries. The machine's apt set-up is never changed. Uses the caller's
# run() to log each command and stop on a failure.
fetch_debian_sources() {
  local cache="$1"; shift
  local apt_dir="$cache/apt"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/downloads"
  # One fetch at a time: the private sources list is rewritten each time.
  exec 8> "$cache/apt.lock"
  flock 8
  rm -f "$apt_dir/sources.list.d/"*
  shopt -s nullglob
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' >> "$apt_dir/sources.list.d/machine.list" || true
  done
  shopt -u nullglob
  local apt_opts=(-o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
                  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  run apt-get "${apt_opts[@]}" update -qq
  (cd "$cache/downloads" && run apt-get "${apt_opts[@]}" source --download-only -qq "$@")
  flock -u 8
  exec 8>&-
}
