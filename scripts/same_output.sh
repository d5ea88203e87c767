#!/usr/bin/env bash
# Checks that two builds of the briefing tool give byte-identical results on a corpus: for
# every file, `dump` (stdout, stderr, exit code) and `make` (stdout, stderr, exit code and the
# briefing file written). Used to prove that a refactoring or an optimisation changed nothing.
#   scripts/same_output.sh OLD_BRIEFING NEW_BRIEFING [FILE...]
# A file that the old build refused and the new one reads is listed as read now, apart from
# the differences: reading more files is what a mend for refused files may change.
# Without FILEs the corpus is the test fixtures and the fuzz seeds (workbook bytes as .xlsx and
# .ods, delimited text as .csv and .tsv), and with BENCH_DATA=FOLDER the workbooks in that folder
# (for example those bench/gen_xlsx.py and bench/gen_ods.py write).
set -euo pipefail
old=$(realpath "${1:?usage: same_output.sh OLD_BRIEFING NEW_BRIEFING [FILE...]}")
new=$(realpath "${2:?usage: same_output.sh OLD_BRIEFING NEW_BRIEFING [FILE...]}")
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

corpus=$work/corpus
mkdir -p "$corpus"
if [ $# -gt 0 ]; then
    for f in "$@"; do cp "$f" "$corpus/"; done
else
    find "$root/pkg_spreadsheet/tests/fixtures" -type f \( -name '*.xlsx' -o -name '*.xlsm' -o -name '*.ods' \
        -o -name '*.csv' -o -name '*.tsv' \) -exec cp {} "$corpus/" \;
    for seed in "$root"/fuzz/seeds/fuzz_decode_bytes/* "$root"/fuzz/seeds/fuzz_zip/*; do
        name=$(basename "$(dirname "$seed")")_$(basename "$seed")
        cp "$seed" "$corpus/$name.xlsx"
        cp "$seed" "$corpus/$name.ods"
    done
    for seed in "$root"/fuzz/seeds/fuzz_csv_rows/* "$root"/fuzz/seeds/fuzz_delimited/*; do
        name=$(basename "$(dirname "$seed")")_$(basename "$seed")
        cp "$seed" "$corpus/$name.csv"
        cp "$seed" "$corpus/$name.tsv"
    done
    if [ -n "${BENCH_DATA:-}" ]; then
        find "$BENCH_DATA" -maxdepth 1 -type f \( -name '*.xlsx' -o -name '*.ods' \) -exec cp {} "$corpus/" \;
    fi
fi

run() {  # TOOL OUT FILE: dump and make results of FILE into folder OUT
    local tool=$1 out=$2 file=$3 name
    name=$(basename "$file")
    mkdir -p "$out/home/Documents" "$out/home/Downloads" "$out/in"
    cp "$file" "$out/in/$name"
    set +e
    HOME=$out/home "$tool" dump "$out/in/$name" >"$out/dump.out" 2>"$out/dump.err"
    echo $? >"$out/dump.rc"
    HOME=$out/home "$tool" make "$out/in/$name" >"$out/make.out" 2>"$out/make.err"
    echo $? >"$out/make.rc"
    set -e
    sed -i "s|$out|OUT|g" "$out/make.err" "$out/dump.err"
    rm "$out/in/$name"
}

files=0
differ=0
readNow=0
for file in "$corpus"/*; do
    files=$((files + 1))
    rm -rf "$work/a" "$work/b"
    run "$old" "$work/a" "$file"
    run "$new" "$work/b" "$file"
    if ! diff -r "$work/a" "$work/b" >/dev/null; then
        if [ "$(cat "$work/a/dump.rc")" = 2 ] && [ "$(cat "$work/b/dump.rc")" = 0 ] && [ "$(cat "$work/a/make.rc")" = 2 ]; then
            readNow=$((readNow + 1))
            echo "read now, refused before: $(basename "$file") ($(cat "$work/a/dump.err"))"
            continue
        fi
        differ=$((differ + 1))
        echo "differs: $(basename "$file")"
        diff -r "$work/a" "$work/b" | head -5 || true
    fi
done
echo "$files files, $differ with different results, $readNow refused before and read now"
[ "$differ" -eq 0 ]
