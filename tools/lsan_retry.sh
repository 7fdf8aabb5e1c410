#!/bin/sh
# Runs a test program (ctest hands each one over through here) and runs it
# once more when the leak checker itself crashed at an exit: its
# stop-the-world thread now and then takes a segmentation fault under heavy
# load ("Tracer caught signal 11", then "LeakSanitizer has encountered a
# fatal error"), in a program whose cases all passed or in a game the
# program started. That is a fault of the sanitizer runtime, not a leak: a
# leak is reported as "detected memory leaks" and fails as before, and a
# case that fails for its own reason fails the second run too.
out=$(mktemp "${TMPDIR:-/tmp}/krx_test_out.XXXXXX") || exec "$@"
"$@" >"$out" 2>&1
rc=$?
cat "$out"
if [ "$rc" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$out" &&
  grep -q "^Tracer caught signal" "$out" && ! grep -q "detected memory leaks" "$out"; then
  rm -f "$out"
  echo "lsan_retry: the leak checker's own thread crashed (not a leak); running the test once more"
  exec "$@"
fi
rm -f "$out"
exit "$rc"
