#!/bin/sh
# Runs a test program (ctest hands each one over through here) and runs it
# once more when the leak checker itself crashed at an exit: its
# stop-the-world thread now and then takes a segmentation fault under heavy
# load ("Tracer caught signal 11", then "LeakSanitizer has encountered a
# fatal error"), in a program whose cases all passed or in a game the
# program started. That is a fault of the sanitizer runtime, not a leak: a
# leak is reported as "detected memory leaks" and fails as before, and a
# case that fails for its own reason fails the second run too.
#
# The program's output goes out as it comes, and a copy is kept for the
# check above: a test that CTest kills at its time-out (a SIGKILL to every
# process of the test, this one included) has shown what it printed up to
# then. The copy's file leaves the folder as soon as it is opened, so that
# such a kill leaves nothing behind; it is read back through the open
# descriptor (/dev/fd/3 opens the file anew, from its start).
out=$(mktemp "${TMPDIR:-/tmp}/krx_test_out.XXXXXX") || exec "$@"
exec 3>"$out"
rm -f "$out"
exec 4>&1
rc=$( { { "$@" 2>&1 3>&- 4>&- 5>&-; echo "$?" >&5; } | tee /dev/fd/3 >&4; } 5>&1 )
exec 4>&-
if [ "$rc" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" /dev/fd/3 &&
  grep -q "^Tracer caught signal" /dev/fd/3 && ! grep -q "detected memory leaks" /dev/fd/3; then
  exec 3>&-
  echo "lsan_retry: the leak checker's own thread crashed (not a leak); running the test once more"
  exec "$@"
fi
exit "$rc"
