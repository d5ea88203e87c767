#!/usr/bin/env bash
# Whole-process time and peak memory of XLSX decoding, beside the bare lower bound, in one run:
#   inflate        inflate the worksheet and shared strings in pieces, nothing else
#   lower bound    inflate the worksheet and shared strings, parse both into pugixml DOMs
#   decode         the library's XLSX decoder alone (bytes to finished tables)
#   briefing make  the whole command-line tool: decode, sheet, briefing file
# and `briefing make` as a multiple of inflating (wall and CPU), the yardstick of its speed.
# Workbooks are generated into DATA (default /tmp/xlsx_bench, never committed).
#   bench/xlsx_timing.sh BUILD_DIR [ROWS...]      (default rows: 10000 100000 1000000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
shift || true
if [ $# -gt 0 ]; then sizes=("$@"); else sizes=(10000 100000 1000000); fi
data=${DATA:-/tmp/xlsx_bench}
bench=$build/bench/bench_xlsx_lower_bound
briefing=$(find "$build/app" -maxdepth 3 -type f -name briefing -perm -u+x 2>/dev/null | head -n1 || true)
home=$data/home
mkdir -p "$data" "$home/Documents" "$home/Downloads"

measure() {  # label command...
    local out
    out=$( { /usr/bin/time -v "$@" >/dev/null; } 2>&1 ) || { echo "  $1: failed"; echo "$out" | head -3; return; }
    local wall rss user sys
    wall=$(echo "$out" | sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p')
    rss=$(echo "$out" | sed -n 's/.*Maximum resident set size (kbytes): //p')
    user=$(echo "$out" | sed -n 's/.*User time (seconds): //p')
    sys=$(echo "$out" | sed -n 's/.*System time (seconds): //p')
    # CPU time (user + system) stays meaningful when other jobs share the machine.
    printf '  %-14s %10s wall  %7.2f s cpu  %8d MiB peak RSS\n' "$label" "$wall" \
        "$(awk "BEGIN { print $user + $sys }")" $((rss / 1024))
    # Wall in seconds (from h:mm:ss or m:ss) and CPU, for the ratios below.
    last_wall=$(echo "$wall" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    last_cpu=$(awk "BEGIN { print $user + $sys }")
}

for rows in "${sizes[@]}"; do
    file=$data/briefing_$rows.xlsx
    [ -f "$file" ] || python3 "$here/gen_xlsx.py" "$rows" "$file"
    echo "$rows rows ($(du -h "$file" | cut -f1) xlsx)"
    label="inflate" measure "$bench" inflate "$file"
    inflate_wall=$last_wall inflate_cpu=$last_cpu
    label="lower bound" measure "$bench" dom "$file"
    label="decode" measure "$bench" decode "$file"
    if [ -n "$briefing" ]; then
        label="briefing make" HOME=$home measure "$briefing" make "$file"
        # The yardstick: `briefing make` as a multiple of inflating the same entries in pieces.
        awk -v mw="$last_wall" -v mc="$last_cpu" -v iw="$inflate_wall" -v ic="$inflate_cpu" \
            'BEGIN { printf "  make / inflate: wall %.1fx, cpu %.1fx\n", mw / iw, mc / ic }'
    else
        echo "  briefing make: no briefing executable in $build/app"
    fi
done
