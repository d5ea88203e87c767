#!/usr/bin/env bash
# Renders docs/choose.png, chosen.png, working.png, result.png, again.png and warning.png under a virtual X
# server, on a Dutch system (Qt's own dialog texts follow it when qt6-translations-l10n is there).
# Usage: app/tests/screenshots/take_screenshots.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target briefing_screenshots
LANGUAGE=nl LC_ALL=nl_NL.UTF-8 LANG=nl_NL.UTF-8 \
  xvfb-run -a -s "-screen 0 1280x800x24" "$build/app/briefing_screenshots" "$root/docs"
