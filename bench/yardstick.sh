#!/usr/bin/env bash
# The yardstick: `briefing make` of two builds against the floor of a streaming converter,
# inflating the decoder's entries in 256 KiB pieces with zlib and with ISA-L
# (bench_inflate_floor), on XLSX and ODS workbooks from gen_xlsx.py and gen_ods.py.
#   bench/yardstick.sh OLD_BRIEFING NEW_BUILD_DIR [ROWS...]     (default rows: 100000 1000000)
# Every command runs RUNS times (default 7) in turn with the others, pinned to CPUS (default 0,1),
# after one warm-up; the table gives medians: wall and CPU seconds (user + system), the
# kernel's share of the CPU time, minor page faults and peak resident memory, and `make` as a
# multiple of the zlib floor. Workbooks go to DATA (default /tmp/yardstick, never committed).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
old=$(realpath "${1:?usage: yardstick.sh OLD_BRIEFING NEW_BUILD_DIR [ROWS...]}")
build=$(realpath "${2:?usage: yardstick.sh OLD_BRIEFING NEW_BUILD_DIR [ROWS...]}")
shift 2
if [ $# -gt 0 ]; then sizes=("$@"); else sizes=(100000 1000000); fi
new=$build/app/briefing
floor=$build/bench/bench_inflate_floor
runs=${RUNS:-7}
cpus=${CPUS:-0,1}
data=${DATA:-/tmp/yardstick}
home=$data/home
mkdir -p "$data" "$home/Documents" "$home/Downloads"
log=$(mktemp)
trap 'rm -f "$log" "$log.run"' EXIT

# One run: appends "label wall user sys faults rss_kib" to the log.
run() {
    local label=$1
    shift
    HOME=$home /usr/bin/time -o "$log.run" -f '%e %U %S %R %M' taskset -c "$cpus" "$@" >/dev/null 2>&1 || true
    echo "$label $(tail -n1 "$log.run")" >>"$log"
}

echo "| workbook | command | wall s | CPU s | kernel share | minor faults | peak MiB | wall / zlib floor | CPU / zlib floor |"
echo "|---|---|---|---|---|---|---|---|---|"
for rows in "${sizes[@]}"; do
    for kind in xlsx ods; do
        file=$data/yardstick_$rows.$kind
        [ -f "$file" ] || python3 "$here/gen_$kind.py" "$rows" "$file"
        : >"$log"
        commands=("old make|$old make $file" "new make|$new make $file" "zlib floor|$floor zlib $file")
        "$floor" isal "$file" >/dev/null 2>&1 && commands+=("ISA-L floor|$floor isal $file")
        for ((i = 0; i <= runs; i++)); do
            for entry in "${commands[@]}"; do
                # shellcheck disable=SC2086  # the command's words
                run "$([ $i -eq 0 ] && echo warmup || echo "${entry%%|*}" | tr ' ' '_')" ${entry#*|}
            done
        done
        python3 - "$log" "$rows" "$kind" <<'EOF'
import statistics, sys
log, rows, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
runs = {}
for line in open(log):
    label, wall, user, sys_, faults, rss = line.split()
    if label == "warmup":
        continue
    runs.setdefault(label.replace("_", " "), []).append(
        (float(wall), float(user) + float(sys_), float(sys_), int(faults), int(rss)))
med = {k: [statistics.median(r[i] for r in v) for i in range(5)] for k, v in runs.items()}
floor = med["zlib floor"]
for label, (wall, cpu, sys_, faults, rss) in med.items():
    print(f"| {rows:,} {kind.upper()} | {label} | {wall:.3f} | {cpu:.3f} | {100 * sys_ / cpu:.0f} % | "
          f"{faults:,.0f} | {rss / 1024:.0f} | {wall / floor[0]:.1f}x | {cpu / floor[1]:.1f}x |")
EOF
    done
done
