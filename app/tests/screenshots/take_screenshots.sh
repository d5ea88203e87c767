#!/usr/bin/env bash
# Renders docs/choose.png, docs/chosen.png and docs/result.png under a virtual X server.
# Usage: app/tests/screenshots/take_screenshots.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target briefing_screenshots
xvfb-run -a -s "-screen 0 1280x800x24" "$build/app/briefing_screenshots" "$root/docs"
