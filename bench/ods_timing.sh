#!/usr/bin/env bash
# ODS decoding measured as whole processes, side by side in one run, under /usr/bin/time -v:
#   inflate inflating "content.xml" in pieces, nothing else: the floor of a streaming decoder
#   dom     inflate "content.xml" and parse it into a pugixml DOM
#   decode  the library's ODS decoder alone (bytes to finished tables)
#   make    the whole `briefing make FILE` process (decode, sheet, briefing file)
# Workbooks of 10,000 and 100,000 rows come from gen_ods.py into bench/data/ (git-ignored).
#
#   bench/ods_timing.sh BUILD_DIR [RUNS]     e.g. bench/ods_timing.sh build-ods 3
#   ODS_ROWS="1000000" bench/ods_timing.sh build 1   the full-size workbook (no DOM: it would not fit)
# Prints, per workbook and step, the best of RUNS by CPU time: wall seconds, CPU seconds
# (user + system) and peak resident memory; then `briefing make` as a multiple of inflating.
set -euo pipefail

build=${1:?usage: ods_timing.sh BUILD_DIR [RUNS]}
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=time_log.sh
source "$here/time_log.sh"
data="$here/data"
lower="$build/bench/bench_ods_lower_bound"
briefing="$build/app/briefing"
mkdir -p "$data"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents" "$home/Downloads"

measure() {  # prints "wall cpu rss_kb" of one run of the command
    local log
    log=$(mktemp)
    /usr/bin/time -v "$@" >/dev/null 2>"$log" || { cat "$log" >&2; rm -f "$log"; return 1; }
    time_log_fields "$log"
    rm -f "$log"
}

best() {  # best of $runs by CPU time
    local best_line="" line
    for _ in $(seq "$runs"); do
        line=$(measure "$@")
        if [[ -z $best_line ]] || awk -v a="$line" -v b="$best_line" 'BEGIN { split(a, x, " "); split(b, y, " "); exit !(x[2] < y[2]) }'; then
            best_line=$line
        fi
    done
    echo "$best_line"
}

printf '%-8s %-7s %8s %8s %10s\n' rows step wall_s cpu_s peak_MB
for rows in ${ODS_ROWS:-10000 100000}; do
    file="$data/briefing_ods_$rows.ods"
    [[ -f $file ]] || python3 "$here/gen_ods.py" "$rows" "$file"
    declare -A result=()
    result[inflate]=$(best "$lower" inflate "$file")
    if [[ $rows -le 100000 ]]; then result[dom]=$(best "$lower" dom "$file"); fi
    result[decode]=$(best "$lower" decode "$file")
    if [[ -x $briefing ]]; then
        result[make]=$(best env HOME="$home" "$briefing" make "$file")
    fi
    for step in inflate dom decode make; do
        [[ -n ${result[$step]:-} ]] || continue
        read -r wall cpu rss <<<"${result[$step]}"
        printf '%-8s %-7s %8s %8s %10.1f\n' "$rows" "$step" "$wall" "$cpu" "$(echo "$rss / 1024" | bc -l)"
    done
    if [[ -n ${result[make]:-} ]]; then
        # The yardstick: `briefing make` as a multiple of inflating the same entry in pieces.
        awk -v m="${result[make]}" -v i="${result[inflate]}" 'BEGIN { split(m, x, " "); split(i, y, " ");
            printf "%-8s make / inflate: wall %.1fx, cpu %.1fx\n", "", x[1] / y[1], x[2] / y[2] }'
    fi
    unset result
done
