#!/usr/bin/env bash
# Crafted inputs where a few bytes show up in many cells, and delimited text at its limits, as
# whole runs of `briefing make` and `briefing dump` under /usr/bin/time:
#   shared-string.xlsx  one 1 MB shared string shown by 12,000 cells (110 KB file)
#   colour.ods          a 1 MB colour text on one cell repeated 16,384 times
#   padded-style.xlsx   one coloured cell in XFD1 and one in A3000: 49,152,000 padded cells
#   commas.csv          a 14-column header, then 10 MB of ",\n" (ends at the row limit)
#   wide.csv            20,000 empty cells on the first line, then 20,000 short lines (column limit)
#   short-cells.csv     1,000,000 rows of 14 one-digit cells (28 MB)
#   rows-100mb.csv      the bench_csv rows (quoted multi-line cells, accents), 660,000 rows, 100 MB
#
#   bench/shared_cells.sh BUILD_DIR
# Prints per input and command: exit status, wall seconds, CPU seconds (user + system), peak
# resident memory. dump's output goes to /dev/null (for shared-string.xlsx it is 12 GB of JSON).
set -euo pipefail

build=${1:?usage: shared_cells.sh BUILD_DIR}
case $build in /*) ;; *) build=$PWD/$build ;; esac
briefing="$build/app/briefing"
generator="$build/bench/bench_csv"
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=time_log.sh
source "$here/time_log.sh"
for tool in "$briefing" "$generator"; do
    [[ -x $tool ]] || { echo "missing $tool (build the targets briefing and bench_csv)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents" "$work/home/Downloads"
python3 - "$work" <<'PY'
import sys, zipfile
work = sys.argv[1]
rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

def column(c):
    name = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        name = chr(65 + r) + name
    return name

def xlsx(path, sheet, extra):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/_rels/workbook.xml.rels",
                   f'<Relationships><Relationship Id="rId1" Type="{rels}/worksheet" Target="worksheets/sheet1.xml"/>'
                   f'<Relationship Id="rId2" Type="{rels}/sharedStrings" Target="sharedStrings.xml"/>'
                   f'<Relationship Id="rId3" Type="{rels}/styles" Target="styles.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", f'<workbook xmlns:r="{rels}"><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheet + "</sheetData></worksheet>")
        for name, text in extra.items():
            z.writestr(name, text)

rows = "".join(f'<row r="{r}">' + "".join(f'<c r="{column(c)}{r}" t="s"><v>0</v></c>' for c in range(12)) + "</row>"
               for r in range(1, 1001))
xlsx(f"{work}/shared-string.xlsx", rows, {"xl/sharedStrings.xml": "<sst><si><t>" + "a" * (1 << 20) + "</t></si></sst>"})

styles = ('<styleSheet><fills><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="solid">'
          '<bgColor rgb="FFFF0000"/></patternFill></fill></fills><cellStyleXfs><xf/></cellStyleXfs><cellXfs>'
          '<xf numFmtId="0" fillId="0"/><xf numFmtId="0" fillId="1"/></cellXfs></styleSheet>')
xlsx(f"{work}/padded-style.xlsx",
     '<row r="1"><c r="XFD1" s="1" t="str"><v>x</v></c></row><row r="3000"><c r="A3000" s="1" t="str"><v>y</v></c></row>',
     {"xl/styles.xml": styles, "xl/sharedStrings.xml": "<sst/>"})

ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
with zipfile.ZipFile(f"{work}/colour.ods", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
    z.writestr("content.xml",
               f'<office:document-content {ns}><office:automatic-styles><style:style style:name="big" '
               f'style:family="table-cell"><style:table-cell-properties fo:background-color="#{"c" * (1 << 20)}"/>'
               '</style:style></office:automatic-styles><office:body><office:spreadsheet><table:table table:name="S">'
               '<table:table-row><table:table-cell table:style-name="big" table:number-columns-repeated="16384" '
               'office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row>'
               '</table:table></office:spreadsheet></office:body></office:document-content>')

header = ",".join(f"h{i}" for i in range(1, 15)) + "\n"
with open(f"{work}/commas.csv", "w") as f:
    f.write(header + ",\n" * (5 * 1024 * 1024))
with open(f"{work}/wide.csv", "w") as f:
    f.write("," * 20000 + "\n" + "a\n" * 20000)
with open(f"{work}/short-cells.csv", "w") as f:
    f.write(header + ("1,2,3,4,5,6,7,8,9,0,1,2,3,4\n" * 1000000))
PY
"$generator" --write-csv "$work/rows-100mb.csv" 660000

printf '%-18s %-5s %6s %8s %8s %10s %12s\n' input cmd exit wall_s cpu_s peak_MiB file_bytes
for input in shared-string.xlsx colour.ods padded-style.xlsx commas.csv wide.csv short-cells.csv rows-100mb.csv; do
    for command in make dump; do
        log="$work/time.log"
        status=0
        HOME="$work/home" /usr/bin/time -v "$briefing" "$command" "$work/$input" >/dev/null 2>"$log" || status=$?
        read -r wall cpu rss < <(time_log_fields "$log")
        printf '%-18s %-5s %6d %8.2f %8.2f %10d %12d\n' "$input" "$command" "$status" "$wall" "$cpu" $((rss / 1024)) \
            "$(stat -c %s "$work/$input")"
    done
done
