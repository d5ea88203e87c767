#!/usr/bin/env bash
# Builds with sanitizers (g++, no benchmarks) and runs the tests; any sanitizer report fails
# the run. Two kinds, one build folder each:
#   scripts/sanitize.sh [extra ctest arguments]
#     AddressSanitizer and UndefinedBehaviorSanitizer over the library, the handler, the
#     command-line tool, the Qt window and every test: the whole suite, the window tests
#     (offscreen) and the fuzz targets' seed replays included. BUILD_DIR defaults to build-sanitize.
#   scripts/sanitize.sh --threads [extra ctest arguments]
#     ThreadSanitizer over the libraries, the tool and the tests that run them on two threads (no
#     window; BRIEFING_THREAD_TESTS_ONLY): workbook entries are inflated on a second thread and
#     sheets converted on another while read, the registry of standard folders is read from many
#     threads at once, and a data race anywhere in our code fails the run. libzip
#     and zlib are not instrumented; calls into them are serialised by the archive's lock.
#     BUILD_DIR defaults to build-tsan.
# Environment: BUILD_DIR, JOBS (default: nproc).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
threads=0
if [ "${1:-}" = --threads ]; then
  threads=1
  shift
fi
if [ "$threads" = 1 ]; then
  name="sanitize threads"
  build="${BUILD_DIR:-$root/build-tsan}"
  options=(-DBRIEFING_SANITIZE_THREAD=ON -DBRIEFING_BUILD_APP=OFF -DBRIEFING_THREAD_TESTS_ONLY=ON)
else
  name="sanitize"
  build="${BUILD_DIR:-$root/build-sanitize}"
  options=(-DBRIEFING_SANITIZE=ON -DBRIEFING_BUILD_APP=ON -DBRIEFING_THREAD_TESTS_ONLY=OFF)
fi
jobs="${JOBS:-$(nproc)}"
start=$(date +%s)

"$root/scripts/deps.sh"
# -O1 keeps the instrumented tests quick while the build stays cheap; -g1 gives line numbers in
# the reports.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  "${options[@]}" -DBRIEFING_BUILD_BENCH=OFF -DBRIEFING_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --parallel "$jobs"
built=$(date +%s)

# Reports abort the test; leaks count as failures; UBSan prints where it happened; a data race
# makes the test exit non-zero.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
cd "$build"
status=0
ctest --output-on-failure --parallel "$jobs" "$@" || status=$?
end=$(date +%s)
echo "$name: build $((built - start)) s, tests $((end - built)) s, total $((end - start)) s"
exit "$status"
