#!/usr/bin/env bash
# Builds the library, the handler, the command-line tool, the Qt window and every test with
# AddressSanitizer and UndefinedBehaviorSanitizer (g++, no benchmarks) and runs the whole test
# suite, the window tests (offscreen) and the fuzz targets' seed replays included. Any sanitizer
# report fails the run.
#   scripts/sanitize.sh [extra ctest arguments]
# Environment: BUILD_DIR (default build-sanitize), JOBS (default: nproc).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-sanitize}"
jobs="${JOBS:-$(nproc)}"
start=$(date +%s)

"$root/scripts/deps.sh"
# -O1 keeps the instrumented tests quick while the build stays cheap; -g1 gives line numbers in
# the reports.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DBRIEFING_SANITIZE=ON -DBRIEFING_BUILD_APP=ON -DBRIEFING_BUILD_BENCH=OFF -DBRIEFING_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --parallel "$jobs"
built=$(date +%s)

# Reports abort the test; leaks count as failures; UBSan prints where it happened.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd "$build"
status=0
ctest --output-on-failure --parallel "$jobs" "$@" || status=$?
end=$(date +%s)
echo "sanitize: build $((built - start)) s, tests $((end - built)) s, total $((end - start)) s"
exit "$status"
