#!/usr/bin/env bash
# Runs one Windows Qt Test program under Wine (CTest's cross-compiling emulator). Under Wine the
# redirected standard output of a test program stays empty, so the results go to a file that is
# printed afterwards. Wine, its prefix and the DLL search path come from the environment that
# make test-windows sets.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
exe="$1"; shift
out="$(basename "$exe" .exe).results.txt"
rm -f "$out"
"$WINE" "$exe" "$@" -o "$out,txt"
code=$?
[ -f "$out" ] && cat "$out"
exit $code
