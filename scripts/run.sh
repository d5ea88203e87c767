#!/usr/bin/env bash
# Builds and starts the application.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
if [ -x "$build/app/briefing-generator" ]; then
  exec "$build/app/briefing-generator" "$@"
fi
exec "$build/app/briefing" --help
