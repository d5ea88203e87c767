#!/usr/bin/env bash
# Renders docs/choose.png, chosen.png, working.png, result.png, again.png, preview.png and warning.png under a virtual X
# server, on a Dutch system (Qt's own dialog texts follow it when qt6-translations-l10n is there), and
# docs/scale2.png and scale2-1024x600.png: the whole of a 1366x768 and of a 1024x600 screen at a
# scale of 2, during a run (and the same before making, *-chosen.png); checked.png shows what the
# check found in each chosen file.
# Usage: app/tests/screenshots/take_screenshots.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target briefing_screenshots
LANGUAGE=nl LC_ALL=nl_NL.UTF-8 LANG=nl_NL.UTF-8 \
  xvfb-run -a -s "-screen 0 1280x800x24" "$build/app/briefing_screenshots" "$root/docs"
LANGUAGE=nl LC_ALL=nl_NL.UTF-8 LANG=nl_NL.UTF-8 QT_SCALE_FACTOR=2 \
  xvfb-run -a -s "-screen 0 1366x768x24" "$build/app/briefing_screenshots" "$root/docs" scale2
LANGUAGE=nl LC_ALL=nl_NL.UTF-8 LANG=nl_NL.UTF-8 QT_SCALE_FACTOR=2 \
  xvfb-run -a -s "-screen 0 1024x600x24" "$build/app/briefing_screenshots" "$root/docs" scale2 scale2-1024x600.png
