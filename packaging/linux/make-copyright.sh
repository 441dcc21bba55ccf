#!/bin/sh
# make-copyright.sh OUT HEADER [SHORT_NAME LICENCE_FILE]... - the machine-readable copyright file:
# HEADER, then one stand-alone License paragraph per licence, its text indented by one space and
# its empty lines written as " ." (leading and trailing ones dropped).
set -eu
out=$1 header=$2
shift 2
{
  cat "$header"
  while [ $# -ge 2 ]; do
    printf '\nLicense: %s\n' "$1"
    awk '{ sub(/[ \t\r]+$/, "") }
         /^$/ { if (seen) blank++; next }
         { for (; blank > 0; blank--) print " ."; print " " $0; seen = 1 }' "$2"
    shift 2
  done
} > "$out.tmp"
mv "$out.tmp" "$out"
