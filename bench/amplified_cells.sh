#!/usr/bin/env bash
# The worst small inputs within the cell limit, as whole `briefing make` runs under /usr/bin/time:
# a 456-byte ODS that repeats one number into 48,000,000 cells, an 895-byte XLSX whose two
# cells (A1, XFD3000) pad the sheet to 49,152,000 cells, and a 16 KB XLSX with a cell in column
# XFD of 3,000 rows. The inputs are the fuzz regression inputs under fuzz/heavy/; each ends in
# the 14-column message (exit 1), after the whole sheet was built.
#
#   bench/amplified_cells.sh BUILD_DIR
# Prints per input: wall seconds, CPU seconds (user + system) and peak resident memory.
set -euo pipefail

build=${1:?usage: amplified_cells.sh BUILD_DIR}
briefing="$build/app/briefing"
here=$(cd "$(dirname "$0")" && pwd)
inputs=$(cd "$here/../fuzz/heavy" && pwd)
# shellcheck source=time_log.sh
source "$here/time_log.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents" "$work/home/Downloads"
python3 - "$inputs/fuzz_ods/regression-48m-repeated-cells" "$work/repeated.ods" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
    z.writestr("content.xml", open(sys.argv[1], "rb").read())
PY
cp "$inputs/fuzz_decode_bytes/regression-padded-to-49m-cells.xlsx" "$work/padded.xlsx"
cp "$inputs/fuzz_decode_bytes/regression-far-cell-in-3000-rows.xlsx" "$work/far-cells.xlsx"

printf '%-16s %8s %8s %10s\n' input wall_s cpu_s peak_MiB
for input in repeated.ods padded.xlsx far-cells.xlsx; do
    log="$work/time.log"
    status=0
    HOME="$work/home" /usr/bin/time -v "$briefing" make "$work/$input" >/dev/null 2>"$log" || status=$?
    if [ "$status" -ne 1 ]; then cat "$log" >&2; exit 1; fi
    read -r wall cpu rss < <(time_log_fields "$log")
    printf '%-16s %8.2f %8.2f %10d\n' "$input" "$wall" "$cpu" $((rss / 1024))
done
