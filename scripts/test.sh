#!/usr/bin/env bash
# Builds everything and runs every test, then runs every test again, the window's included,
# under AddressSanitizer and UndefinedBehaviorSanitizer (SANITIZE=0 skips that second run).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
(cd "${BUILD_DIR:-$root/build}" && ctest --output-on-failure --parallel "$(nproc)")
if [ "${SANITIZE:-1}" != 0 ]; then
  BUILD_DIR="$root/build-sanitize" "$root/scripts/sanitize.sh"
fi
