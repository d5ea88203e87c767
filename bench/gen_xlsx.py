#!/usr/bin/env python3
"""Writes a briefing workbook for timing: 14 columns, a header row and ROWS data rows.

Texts are shared strings as office suites write them: a few repeated categories and, per row,
unique names and descriptions, some with line breaks. Dates use number format 14, amounts are
doubles, counts integers. About 1 KB of XML per row (sheet and shared strings together).

    gen_xlsx.py ROWS OUT.xlsx [--cover]

With --cover the workbook's first sheet is a one-row cover sheet, and the data sheet the second.
"""
import random
import sys
import zipfile

HEADERS = ["Nummer", "Datum", "Klant", "Project", "Omschrijving", "Bedrag", "Aantal", "Status",
           "Opmerking", "Tijd", "Prijs", "Einddatum", "Regio", "Code"]
CATEGORIES = ["Open", "Gesloten", "In behandeling", "Wacht op klant", "Geannuleerd"]
REGIONS = ["Noord", "Oost", "Zuid", "West", "Midden", "Randstad"]
WORDS = ("de het een briefing klant levering afspraak project offerte planning controle "
         "document overleg akkoord factuur regel team week maand kwartaal").split()


def col(i):
    return "ABCDEFGHIJKLMN"[i]


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def main():
    rows, out = int(sys.argv[1]), sys.argv[2]
    cover = "--cover" in sys.argv[3:]
    rnd = random.Random(42)
    strings, index = [], {}

    def sst(text):
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return index[text]

    def sentence(n):
        return " ".join(rnd.choice(WORDS) for _ in range(n))

    sheet = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
             'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
             '<dimension ref="A1:N%d"/><sheetData>' % (rows + 1)]
    header = "".join('<c r="%s1" t="s"><v>%d</v></c>' % (col(i), sst(h)) for i, h in enumerate(HEADERS))
    sheet.append('<row r="1" spans="1:14">%s</row>' % header)
    for r in range(2, rows + 2):
        description = sentence(6) + ("\n" + sentence(4) if r % 3 == 0 else "")
        remark = sentence(3) + ("\r\n" + sentence(2) if r % 7 == 0 else "")
        cells = [
            '<c r="A%d"><v>%d</v></c>' % (r, r - 1),
            '<c r="B%d" s="1"><v>%d</v></c>' % (r, 44000 + r % 1500),
            '<c r="C%d" t="s"><v>%d</v></c>' % (r, sst("Klant %d" % (r % 997))),
            '<c r="D%d" t="s"><v>%d</v></c>' % (r, sst("Project %d-%d" % (r, rnd.randint(1, 99)))),
            '<c r="E%d" t="s"><v>%d</v></c>' % (r, sst(description)),
            '<c r="F%d" s="3"><v>%.2f</v></c>' % (r, rnd.uniform(10, 100000)),
            '<c r="G%d"><v>%d</v></c>' % (r, rnd.randint(1, 500)),
            '<c r="H%d" t="s"><v>%d</v></c>' % (r, sst(CATEGORIES[r % len(CATEGORIES)])),
            '<c r="I%d" t="s"><v>%d</v></c>' % (r, sst(remark)),
            '<c r="J%d" s="2"><v>%s</v></c>' % (r, repr(rnd.random())),
            '<c r="K%d" s="3"><v>%.2f</v></c>' % (r, rnd.uniform(1, 999)),
            '<c r="L%d" s="1"><v>%d</v></c>' % (r, 44500 + r % 900),
            '<c r="M%d" t="s"><v>%d</v></c>' % (r, sst(REGIONS[r % len(REGIONS)])),
            '<c r="N%d" t="str"><f>CONCAT("X",A%d)</f><v>X%d</v></c>' % (r, r, r - 1),
        ]
        sheet.append('<row r="%d" spans="1:14">%s</row>' % (r, "".join(cells)))
    sheet.append("</sheetData></worksheet>")

    shared = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">'
              % (len(strings), len(strings))]
    shared.extend('<si><t xml:space="preserve">%s</t></si>' % escape(s) for s in strings)
    shared.append("</sst>")

    styles = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.00"/></numFmts>'
              '<fills count="3"><fill><patternFill patternType="none"/></fill>'
              '<fill><patternFill patternType="gray125"/></fill>'
              '<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/><bgColor indexed="64"/></patternFill></fill></fills>'
              '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
              '<cellXfs count="4"><xf numFmtId="0" fillId="0"/><xf numFmtId="14" fillId="2"/>'
              '<xf numFmtId="21" fillId="0"/><xf numFmtId="164" fillId="0"/></cellXfs></styleSheet>')
    workbook = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                '<sheets>%s<sheet name="Briefing" sheetId="1" r:id="rId1"/></sheets></workbook>'
                % ('<sheet name="Voorblad" sheetId="2" r:id="rId4"/>' if cover else ""))
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="%sworksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="%sstyles" Target="styles.xml"/>'
            '<Relationship Id="rId3" Type="%ssharedStrings" Target="sharedStrings.xml"/>'
            '<Relationship Id="rId4" Type="%sworksheet" Target="worksheets/sheet2.xml"/>'
            '</Relationships>' % (rel, rel, rel, rel))
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", rels)
        z.writestr("xl/styles.xml", styles)
        z.writestr("xl/sharedStrings.xml", "".join(shared))
        z.writestr("xl/worksheets/sheet1.xml", "".join(sheet))
        if cover:
            z.writestr("xl/worksheets/sheet2.xml",
                       '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
                       '<row r="1"><c r="A1" t="inlineStr"><is><t>Briefing week 13</t></is></c></row>'
                       '</sheetData></worksheet>')


if __name__ == "__main__":
    main()
