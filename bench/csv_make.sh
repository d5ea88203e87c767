#!/usr/bin/env bash
# Times `briefing make` on a generated 14-column CSV (quoted multi-line cells, accented letters;
# 100,000 rows make about 15 MB, 660,000 rows about 100 MB): wall time, MB/s and peak memory
# (/usr/bin/time -v), with the peak as a multiple of the file's size.
#
#   bench/csv_make.sh [BUILD_DIR] [RUNS] [ROWS]
#
# BUILD_DIR (default build) must hold the targets bench_csv and briefing. CPU MB/s (user + sys)
# is the steadier figure on a shared machine. briefing asks for transparent huge pages itself;
# GLIBC_TUNABLES=glibc.malloc.hugetlb=0 bench/csv_make.sh ... times it without them.
set -euo pipefail

build=${1:-build}
runs=${2:-3}
rows=${3:-100000}
root=$(cd "$(dirname "$0")/.." && pwd)
case $build in /*) ;; *) build=$root/$build ;; esac
generator=$build/bench/bench_csv
briefing=$build/app/briefing
for tool in "$generator" "$briefing"; do
  [[ -x $tool ]] || { echo "missing $tool (build the targets bench_csv and briefing)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The first extension check needs the standard folders in HOME.
mkdir -p "$work/home/Documents" "$work/home/Downloads"
export HOME=$work/home

csv=$work/rows.csv
"$generator" --write-csv "$csv" "$rows"
bytes=$(stat -c %s "$csv")
echo "file: $bytes bytes"

for ((i = 1; i <= runs; i++)); do
  /usr/bin/time -v "$briefing" make "$csv" >"$work/out" 2>"$work/time"
  seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (k = 1; k <= n; k++) s = s * 60 + t[k]; print s}' "$work/time")
  peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
  user=$(awk -F': ' '/User time/ {print $2}' "$work/time")
  sys=$(awk -F': ' '/System time/ {print $2}' "$work/time")
  faults=$(awk -F': ' '/Minor \(reclaiming a frame\) page faults/ {print $2}' "$work/time")
  awk -v b="$bytes" -v s="$seconds" -v k="$peak_kb" -v u="$user" -v y="$sys" -v f="$faults" -v out="$(cat "$work/out")" 'BEGIN {
    cpu = u + y
    printf "run: %.3f s wall (user %s, sys %s), %.1f MB/s wall, %.1f MB/s CPU, peak %.1f MB = %.2fx file, %d page faults; %s\n",
      s, u, y, b / 1e6 / s, (cpu > 0 ? b / 1e6 / cpu : 0), k / 1024, k * 1024 / b, f, out }'
done
ls -la "$work"/briefing_rows.txt
