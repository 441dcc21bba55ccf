#!/usr/bin/env bash
# Runs the suite of a sanitized build (make test-sanitized): ctest ARGS... in the current folder.
# LeakSanitizer checks for leaks at exit by stopping every thread of the process from a tracer
# thread. Its one known crash there (a garbage thread-local range, see the Makefile's
# intercept_tls_get_addr=0) is avoided; should the tracer itself crash some other way ("Tracer
# caught signal 11", "LeakSanitizer has encountered a fatal error") after the test has passed, which
# says nothing about the code under test, only a test whose failure is that, and nothing else, runs
# once more; every other failure stands as it is.
set -uo pipefail
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
ctest "$@" 2>&1 | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] && exit 0

# Each failed test's output: from its result line to the next "Start" line.
again="$(awk '
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { name = $4; failed = ($0 !~ / Passed /); if (failed) { out[name] = "" } ; current = failed ? name : ""; next }
  /^ +Start +[0-9]+: / { current = ""; next }
  current != "" { out[current] = out[current] "\n" $0 }
  END {
    for (name in out) {
      if (out[name] ~ /LeakSanitizer has encountered a fatal error/ && out[name] ~ /Totals: [0-9]+ passed, 0 failed/)
        print "tracer " name
      else
        print "real " name
    }
  }' "$log")"
if [ -z "$again" ] || grep -q '^real ' <<< "$again"; then
  exit 1
fi
names="$(sed -n 's/^tracer //p' <<< "$again" | paste -sd'|')"
echo "== LeakSanitizer's tracer crashed after these tests passed; running them once more: $names"
exec ctest "$@" -R "^($names)\$"
