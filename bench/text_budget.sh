#!/usr/bin/env bash
# Crafted workbooks whose few MB of file would take gigabytes as text, each run once through
# `briefing make` under /usr/bin/time. Each must end in a briefing or a clear limit error, in
# seconds and well under 2 GiB:
#   long-str-cells.xlsx    1,000,000 rows of 14 `t="str"` cells holding one 300-byte text with
#                          line feeds (the text is kept and converted once; the briefing, 4.4 GB,
#                          is refused before it is written)
#   huge-cells.xlsx        one row of 28 inline cells of 230 MB each (decoded-text limit)
#   line-feed-cell.xlsx    one cell of 250 million line feeds (converted-text limit)
#   one-text-50m.xlsx      one 120-byte text in 49,987,584 cells (stored once; briefing refused)
#   shared-1m.xlsx         one 1 MiB shared string shown by 1,400,000 cells (briefing refused)
#
#   bench/text_budget.sh BUILD_DIR [INPUT...]     (INPUT: a name above without .xlsx; default all)
set -euo pipefail

build=${1:?usage: text_budget.sh BUILD_DIR [INPUT...]}
shift
inputs=("$@")
((${#inputs[@]})) || inputs=(long-str-cells huge-cells line-feed-cell one-text-50m shared-1m)
case $build in /*) ;; *) build=$PWD/$build ;; esac
briefing="$build/app/briefing"
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=time_log.sh
source "$here/time_log.sh"
[[ -x $briefing ]] || { echo "missing $briefing (build the target briefing)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents" "$work/home/Downloads"
python3 - "$work" "${inputs[@]}" <<'PY'
import sys, zipfile
work = sys.argv[1]
wanted = set(sys.argv[2:])
main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
pkg = "http://schemas.openxmlformats.org/package/2006/relationships"

def column(c):
    name = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        name = chr(65 + r) + name
    return name

def workbook(path, rows, shared=None):
    """rows: an iterable of XML pieces of sheetData, streamed into the entry."""
    if path.rsplit("/", 1)[1][:-5] not in wanted:
        return
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("xl/workbook.xml", f'<workbook xmlns="{main}" xmlns:r="{rels}"><sheets>'
                   '<sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", f'<Relationships xmlns="{pkg}">'
                   f'<Relationship Id="rId1" Type="{rels}/worksheet" Target="worksheets/sheet1.xml"/>'
                   f'<Relationship Id="rId2" Type="{rels}/sharedStrings" Target="sharedStrings.xml"/>'
                   '</Relationships>')
        if shared is not None:
            z.writestr("xl/sharedStrings.xml", f'<sst xmlns="{main}"><si><t>{shared}</t></si></sst>')
        with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as f:
            f.write(f'<worksheet xmlns="{main}"><sheetData>'.encode())
            for piece in rows:
                f.write(piece.encode())
            f.write(b"</sheetData></worksheet>")

text300 = ("Regel met tekst die lang genoeg is\n" * 9)[:300]
row14 = "".join(f'<c r="{column(c)}{{r}}" t="str"><v>{text300}</v></c>' for c in range(14))
workbook(f"{work}/long-str-cells.xlsx", (f'<row r="{r}">' + row14.replace("{r}", str(r)) + "</row>"
                                         for r in range(1, 1_000_001)))

def huge_cells():
    yield '<row r="1">'
    chunk = "x" * (1 << 20)
    for c in range(28):
        yield f'<c r="{column(c)}1" t="inlineStr"><is><t>'
        for _ in range(230):
            yield chunk
        yield "</t></is></c>"
    yield "</row>"
workbook(f"{work}/huge-cells.xlsx", huge_cells())

def line_feed_cell():
    yield '<row r="1"><c r="A1" t="inlineStr"><is><t>'
    chunk = "\n" * (1 << 20)
    for _ in range(250):
        yield chunk
    yield "</t></is></c></row>"
workbook(f"{work}/line-feed-cell.xlsx", line_feed_cell())

text120 = "y" * 120
row = "".join(f'<c r="{column(c)}{{r}}" t="str"><v>{text120}</v></c>' for c in range(16_384))
workbook(f"{work}/one-text-50m.xlsx", (f'<row r="{r}">' + row.replace("{r}", str(r)) + "</row>"
                                       for r in range(1, 49_987_584 // 16_384 + 1)))

row = "".join(f'<c r="{column(c)}{{r}}" t="s"><v>0</v></c>' for c in range(14))
workbook(f"{work}/shared-1m.xlsx", (f'<row r="{r}">' + row.replace("{r}", str(r)) + "</row>"
                                    for r in range(1, 100_001)), shared="z" * (1 << 20))
PY

for input in "${inputs[@]}"; do
    file="$work/$input.xlsx"
    set +e
    HOME="$work/home" /usr/bin/time -v -o "$work/time.log" "$briefing" make "$file" >/dev/null 2>"$work/err"
    rc=$?
    set -e
    read -r wall cpu rss <<<"$(time_log_fields "$work/time.log")"
    printf '%-16s %7s KB  exit %s  wall %6.2f s  cpu %6.2f s  peak %5d MiB  %s\n' "$input" \
        "$(($(stat -c %s "$file") / 1024))" "$rc" "$wall" "$cpu" "$((rss / 1024))" "$(head -c 160 "$work/err" | head -1)"
    rm -f "$work"/briefing_* "$file"
done
