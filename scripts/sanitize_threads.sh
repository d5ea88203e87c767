#!/usr/bin/env bash
# Builds the libraries, the command-line tool and their tests with ThreadSanitizer (g++, no
# window, no benchmarks) and runs them: workbook entries are inflated on a second thread, and a
# data race anywhere in our code fails the run. libzip and zlib are not instrumented; calls into
# them are serialised by the archive's lock.
#   scripts/sanitize_threads.sh [extra ctest arguments]
# Environment: BUILD_DIR (default build-tsan), JOBS (default: nproc).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-tsan}"
jobs="${JOBS:-$(nproc)}"
start=$(date +%s)

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DBRIEFING_SANITIZE_THREAD=ON -DBRIEFING_BUILD_APP=OFF -DBRIEFING_BUILD_BENCH=OFF -DBRIEFING_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --parallel "$jobs"
built=$(date +%s)

# A report makes the test exit non-zero.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
cd "$build"
status=0
ctest --output-on-failure --parallel "$jobs" "$@" || status=$?
end=$(date +%s)
echo "sanitize threads: build $((built - start)) s, tests $((end - built)) s, total $((end - start)) s"
exit $status
