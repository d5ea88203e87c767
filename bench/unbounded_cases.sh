#!/usr/bin/env bash
# Crafted workbooks of a few MB whose cost once grew without bound, each run once through
# `briefing make` of two builds under /usr/bin/time: exit status, wall and CPU seconds, peak.
#   format-code-1k       1,000 cell formats naming one 16 MB number-format code, a cell of each
#   format-code-10k      the same with 10,000 cell formats (run with a 300 s timeout)
#   empty-ods-tables     3,000,000 empty ODS tables
#   xlsx-sheet-entries   3,000,000 XLSX sheet entries naming one worksheet
#   two-row-ods-tables   1,000,000 ODS tables of two rows each
#   sheets-at-limit      100,000 ODS tables of two rows each, as many as a workbook may list
#   slot-pair            300,000 cells alternating two 4 KiB texts that take one slot of the
#                        decoder's recent texts (1.2 GB if each cell counted its text anew)
#
#   bench/unbounded_cases.sh OLD_BRIEFING NEW_BRIEFING [INPUT...]   (default: all inputs)
# The large ones take gigabytes in builds without the bounds: run them on a machine with room.
set -euo pipefail

old=$(realpath "${1:?usage: unbounded_cases.sh OLD_BRIEFING NEW_BRIEFING [INPUT...]}")
new=$(realpath "${2:?usage: unbounded_cases.sh OLD_BRIEFING NEW_BRIEFING [INPUT...]}")
shift 2
inputs=("$@")
((${#inputs[@]})) || inputs=(format-code-1k format-code-10k empty-ods-tables xlsx-sheet-entries two-row-ods-tables sheets-at-limit slot-pair)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=time_log.sh
source "$here/time_log.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents" "$work/home/Downloads"

# Two texts of 4 KiB in one slot of the recent texts: the slot is the text's std::hash modulo
# 4096, as the library's store takes it (libstdc++'s hash of the build's compiler).
cat >"$work/pair.cpp" <<'CPP'
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
int main() {
    std::unordered_map<std::size_t, std::string> bySlot;
    for (int i = 0;; ++i) {
        std::string text = "tekst " + std::to_string(i) + " ";
        text.resize(4096, 'x');
        const std::size_t slot = std::hash<std::string_view>()(text) % 4096;
        const auto found = bySlot.find(slot);
        if (found != bySlot.end()) {
            std::printf("%s\n%s\n", found->second.c_str(), text.c_str());
            return 0;
        }
        bySlot.emplace(slot, text);
    }
}
CPP
g++ -std=c++20 -O2 -o "$work/pair" "$work/pair.cpp"
"$work/pair" >"$work/pair.txt"

python3 - "$work" "${inputs[@]}" <<'PY'
import sys, zipfile
work = sys.argv[1]
wanted = set(sys.argv[2:])
main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
odsns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
         'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
         'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')

def xlsx(name, sheets, styles=None, sheet_data='<row r="1"><c r="A1"><v>1</v></c></row>'):
    if name not in wanted:
        return
    with zipfile.ZipFile(f"{work}/{name}.xlsx", "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        with z.open("xl/workbook.xml", "w", force_zip64=True) as f:
            f.write(f'<workbook xmlns="{main}" xmlns:r="{rels}"><sheets>'.encode())
            for piece in sheets:
                f.write(piece.encode())
            f.write(b"</sheets></workbook>")
        styles_rel = f'<Relationship Id="rId2" Type="{rels}/styles" Target="styles.xml"/>' if styles else ""
        z.writestr("xl/_rels/workbook.xml.rels", f'<Relationships xmlns="{pkg}">'
                   f'<Relationship Id="rId1" Type="{rels}/worksheet" Target="worksheets/sheet1.xml"/>'
                   f'{styles_rel}</Relationships>')
        if styles:
            z.writestr("xl/styles.xml", styles)
        z.writestr("xl/worksheets/sheet1.xml", f'<worksheet xmlns="{main}"><sheetData>{sheet_data}</sheetData></worksheet>')

def ods(name, tables):
    if name not in wanted:
        return
    with zipfile.ZipFile(f"{work}/{name}.ods", "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        with z.open("content.xml", "w", force_zip64=True) as f:
            f.write(f'<office:document-content {odsns}><office:body><office:spreadsheet>'.encode())
            for piece in tables:
                f.write(piece.encode())
            f.write(b"</office:spreadsheet></office:body></office:document-content>")

def batched(make, count, batch=10_000):
    for start in range(0, count, batch):
        yield "".join(make(i) for i in range(start, min(count, start + batch)))

for label, formats in (("format-code-1k", 1_000), ("format-code-10k", 10_000)):
    code = "d" + "0" * (16 << 20)
    styles = (f'<styleSheet xmlns="{main}"><numFmts><numFmt numFmtId="164" formatCode="{code}"/></numFmts>'
              '<cellXfs><xf numFmtId="0"/>' + '<xf numFmtId="164"/>' * formats + '</cellXfs></styleSheet>')
    xlsx(label, ['<sheet name="S" sheetId="1" r:id="rId1"/>'], styles,
         f'<row r="1"><c r="A1" s="{formats}"><v>45100</v></c></row>')

xlsx("xlsx-sheet-entries", batched(lambda i: f'<sheet name="S{i}" sheetId="{i + 1}" r:id="rId1"/>', 3_000_000))
ods("empty-ods-tables", batched(lambda i: f'<table:table table:name="T{i}"/>', 3_000_000))
two_rows = ('<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>'
            '<table:table-row><table:table-cell office:value-type="float" office:value="2"/></table:table-row>')
ods("two-row-ods-tables", batched(lambda i: f'<table:table table:name="T{i}">{two_rows}</table:table>', 1_000_000))
ods("sheets-at-limit", batched(lambda i: f'<table:table table:name="T{i}">{two_rows}</table:table>', 100_000))

with open(f"{work}/pair.txt") as f:
    pair = f.read().split("\n")[:2]
cell = '<table:table-cell office:value-type="string"><text:p>{}</text:p></table:table-cell>'
row = "<table:table-row>" + "".join(cell.format(pair[c % 2]) for c in range(14)) + "</table:table-row>"
ods("slot-pair", ['<table:table table:name="S">', *(row for _ in range(300_000 // 14)), "</table:table>"])
PY

printf '%-20s %-4s %8s  %-5s %8s %8s %8s  %s\n' input tool "file KB" exit "wall s" "cpu s" "peak MiB" message
for input in "${inputs[@]}"; do
    file=$(ls "$work/$input".* 2>/dev/null | head -1)
    [[ -n $file ]] || { echo "no input $input" >&2; continue; }
    for side in old new; do
        tool=${!side}
        set +e
        HOME="$work/home" /usr/bin/time -v -o "$work/time.log" timeout 300 "$tool" make "$file" >"$work/out" 2>"$work/err"
        rc=$?
        set -e
        read -r wall cpu rss <<<"$(time_log_fields "$work/time.log")"
        printf '%-20s %-4s %8s  %-5s %8.2f %8.2f %8d  %s\n' "$input" "$side" "$(($(stat -c %s "$file") / 1024))" "$rc" \
            "$wall" "$cpu" "$((rss / 1024))" "$(cat "$work/out" "$work/err" | head -c 150 | head -1)"
        rm -f "$work"/briefing_*
    done
    rm -f "$file"
done
