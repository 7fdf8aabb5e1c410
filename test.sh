#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs them, then runs each fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh build-essential cmake ninja-build pkg-config ccache libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri xvfb x11-apps x11-utils openbox xdotool zenity procps \
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev llvm lld mscompress
JOBS=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/krx-ccache}"
export KRX_PLATFORM=headless
# Each unit test program runs as one CTest test (see CMakeLists.txt).
export KRX_TEST_WHOLE=1
# Each program runs its cases in a new order every time, so that a case that
# leans on what an earlier one left behind shows. KRX_TEST_SEED=N replays
# the order of a failed run.
KRX_TEST_SEED="${KRX_TEST_SEED:-$((RANDOM % 99999 + 1))}"
export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$KRX_TEST_SEED"
echo "== Test order seed $KRX_TEST_SEED (KRX_TEST_SEED=$KRX_TEST_SEED ./test.sh replays it)"

# Each phase reports how long it took.
phase_start=$SECONDS
phase_end() { echo "   ($((SECONDS - phase_start)) s)"; phase_start=$SECONDS; }

# One clang tree serves the tests and the fuzz targets: every object is
# built once, with the sanitizers and the fuzzer's coverage instrumentation.
echo "== Build (clang, ASan + UBSan, fuzz targets)"
if [ -f build-test/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-test/CMakeCache.txt; then
  rm -rf build-test   # an older tree of another compiler
fi
CC=clang CXX=clang++ cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKRX_SANITIZE=ON \
  -DKRX_FUZZ=ON -DKRX_BENCH=OFF >/dev/null
cmake --build build-test -j "$JOBS"
phase_end

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The fuzz targets run beside the tests at the lowest priority: they take
# the time the tests leave idle (the network runs wait on the wall clock),
# and each still runs its seeds and then fuzzes for FUZZ_SECONDS seconds.
FUZZ_SECONDS="${FUZZ_SECONDS:-5}"
# One target per core at a time; each runs one libFuzzer process.
fuzz_one() {
  local f=$1 name corpus seeds
  name=$(basename "$f")
  # New finds go to the first folder; the committed seeds (tests/fuzz/corpus/,
  # files of the sample data set) are only read.
  # Absolute folders: some targets work in a temporary folder of their own.
  corpus="$PWD/build-test/corpus/$name"
  seeds="$PWD/tests/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$corpus"
  local dirs=("$corpus")
  if [ -d "$seeds" ]; then dirs+=("$seeds"); else echo "warning: $name has no seeds in $seeds"; fi
  # From the build folder: some targets write the files they read back.
  if (cd build-test && "./$name" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=0 "${dirs[@]}" \
    > "$name.log" 2>&1); then
    echo "-- $name"
  else
    tail -40 "build-test/$name.log"; echo "$name failed"; return 1
  fi
}
fuzz_all() {
  # (An "if", so that the logs beside the targets do not fail the pipe.)
  for f in build-test/fuzz_*; do if [ -f "$f" ] && [ -x "$f" ]; then printf '%s\0' "$f"; fi; done |
    xargs -0 -n 1 -P "$JOBS" bash -c 'fuzz_one "$1"' fuzz_one
}
export -f fuzz_one fuzz_all
export FUZZ_SECONDS JOBS
rm -f build-test/fuzz_all.log
# A process group of their own, so that a failed test run stops them all.
setsid nice -n 19 bash -c fuzz_all > build-test/fuzz_all.log 2>&1 &
fuzz_pid=$!

echo "== Tests"
# One test more than the cores: the network runs wait on the wall clock
# and leave part of their cores idle.
(cd build-test && ctest -j "$((JOBS + 1))" --output-on-failure --timeout 600) ||
  { echo "Tests failed with the order seed $KRX_TEST_SEED."; kill -- -"$fuzz_pid" 2>/dev/null; exit 1; }
phase_end

echo "== Fuzz targets (run beside the tests; waiting for the last)"
if ! wait $fuzz_pid; then cat build-test/fuzz_all.log; echo "A fuzz target failed."; exit 1; fi
cat build-test/fuzz_all.log
phase_end
echo "All tests passed."
