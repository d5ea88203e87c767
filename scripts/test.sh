#!/usr/bin/env bash
# Builds everything and runs every test; then builds the libraries and the `briefing` tool once
# more with clang and libc++ (the standard library of macOS) and zlib's inflate and runs their tests; then runs every
# test again, the window's included, under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the libraries' and the tool's tests under ThreadSanitizer.
# LIBCXX=0 skips the libc++ build, SANITIZE=0 the AddressSanitizer run, THREADS=0 the
# ThreadSanitizer run; --quick skips all three, for a local check between commits (CI runs
# everything).
set -euo pipefail
if [ "${1:-}" = --quick ]; then
  LIBCXX=0
  SANITIZE=0
  THREADS=0
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)")
if [ "${LIBCXX:-1}" != 0 ]; then
  # No window here: Debian's Qt is built for libstdc++.
  # It also inflates with zlib, the fallback where ISA-L is missing, so that path stays tested.
  CC=clang CXX=clang++ BUILD_DIR="$build-libcxx" "$root/scripts/build.sh" \
    -DBRIEFING_LIBCXX=ON -DBRIEFING_BUILD_APP=OFF -DBRIEFING_BUILD_BENCH=OFF -DBRIEFING_INFLATE=zlib
  (cd "$build-libcxx" && ctest --output-on-failure --parallel "$(nproc)")
fi
if [ "${SANITIZE:-1}" != 0 ]; then
  BUILD_DIR="$root/build-sanitize" "$root/scripts/sanitize.sh"
fi
if [ "${THREADS:-1}" != 0 ]; then
  BUILD_DIR="$root/build-tsan" "$root/scripts/sanitize.sh" --threads
fi
