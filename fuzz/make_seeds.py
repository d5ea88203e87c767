#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/seeds/<target>/: small inputs made here, one per feature
that the target should reach quickly. Regression inputs (files named regression-*) are kept
when the seeds are written again, and so are the encrypted workbooks (encrypted_*), which
pkg_spreadsheet's make_encrypted_fixtures writes."""
import io
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
SEP = "\n=====\n"  # fuzzsupport::kPartSeparator
ODS_MIME = "application/vnd.oasis.opendocument.spreadsheet"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"

# Delimited text ------------------------------------------------------------------------------
HEADER14 = ",".join(f"kolom{i}" for i in range(1, 15))
DELIMITED = {
    "comma": "a,b,c\n1,2,3\n",
    "header14": HEADER14 + "\n" + ",".join(str(i) for i in range(14)) + "\n",
    "quoted": '"a,b","c ""d"" e",f\n"",x,""\n',
    "multiline": '"first\nsecond\nthird",x\ny,"z"\n',
    "open_quote_at_end": 'a,"never closed\nmore\n',
    "semicolon": "a;b;c\n1;2;3\n",
    "semicolon_quoted": '"a;b";"c""d"\n',
    "tab": "a\tb\tc\n1\t2\t3\n",
    "tab_escape_quote": "\x1ba\tb\x1b\tc\n",
    "crlf": "a,b\r\nc,d\r\n",
    "lone_cr": "a,b\rc,d\r",
    "bom": "\ufeffa,b\nc,d\n",
    "unicode": "na\u00efve,\u20ac 5,\u2028x\u2029\n\u00ad-zacht,\u3000spatie\u3000\n",
    "empty_lines": "\n\n,\n,,\n\n",
    "trailing_empties": "a,,\n,,\n\n",
    "entities_in_cells": '"tab\there","cr\rlf\n"\n',
    "long_cell": "x" * 600 + "," + '"' + "y" * 300 + '"\n',
    "mixed_separators": "a,b;c\td\n",
}
LATIN1 = {
    "latin1": b"caf\xe9,na\xefve\n\x80 euro,\x85\n",
    "cp1252_quotes": b"\x93quoted\x94,\x96dash\x97\n",
    "invalid_utf8": b"a,\xc3\x28\n\xff\xfe,b\n",
    "nul": b"a\x00b,c\n",
}

# ZIP packages --------------------------------------------------------------------------------
def zip_bytes(entries, compression=zipfile.ZIP_DEFLATED, **kw):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", compression=compression, **kw) as z:
        for name, data, *rest in entries:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = rest[0] if rest else compression
            z.writestr(info, data)
    return buf.getvalue()


def workbook(*sheets):
    body = "".join(f'<sheet name="{n}" sheetId="{i + 1}" r:id="{rid}"/>' for i, (n, rid) in enumerate(sheets))
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>{body}</sheets></workbook>')


def rels(*items):
    body = "".join(f'<Relationship Id="{i}" Type="{REL}/{t}" Target="{target}"/>' for i, t, target in items)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{body}</Relationships>')


STANDARD_RELS = rels(("rId1", "worksheet", "worksheets/sheet1.xml"), ("rId2", "styles", "styles.xml"),
                     ("rId3", "sharedStrings", "sharedStrings.xml"), ("rId4", "worksheet", "worksheets/sheet2.xml"))

STYLES = (f'<styleSheet xmlns="{MAIN}">'
          '<numFmts count="3"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="0.0"/>'
          '<numFmt numFmtId="166" formatCode="#,##0"/></numFmts>'
          '<fills count="4"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>'
          '<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/><bgColor indexed="64"/></patternFill></fill>'
          '<fill><patternFill patternType="solid"><bgColor rgb="FFFF0000"/></patternFill></fill></fills>'
          '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0"/></cellStyleXfs>'
          '<cellXfs count="8"><xf numFmtId="0" fillId="0"/><xf numFmtId="14" fillId="2"/><xf numFmtId="164" fillId="3"/>'
          '<xf numFmtId="165" fillId=" 1 "/><xf numFmtId="20" fillId="TRUE"/><xf numFmtId="166"/><xf numFmtId="49"/>'
          '<xf numFmtId="22" fillId="5"/></cellXfs>'
          '<colors><indexedColors><rgbColor rgb="FF112233"/><rgbColor/></indexedColors></colors>'
          '</styleSheet>')

SHARED = (f'<sst xmlns="{MAIN}" count="3" uniqueCount="3"><si><t>Hallo</t></si>'
          '<si><r><t xml:space="preserve">Hello </t></r><r><rPr><b/></rPr><t>World</t></r></si>'
          '<si><t>line\r\nbreak &amp; &#x20AC;</t><rPh><t>phonetic</t></rPh></si><si/></sst>')


def sheet(rows):
    return f'<worksheet xmlns="{MAIN}"><sheetData>{rows}</sheetData></worksheet>'


SHEET1 = sheet('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s" s="1"><v>1</v></c><c r="D1" t="inlineStr"><is><t>inline</t></is></c></row>'
               '<row r="3"><c r="A3"><v>7</v></c><c r="B3"><v>7.5</v></c><c r="C3" s="1"><v>45000</v></c>'
               '<c r="D3" s="2"><v>45000.5</v></c><c r="E3" s="3"><v>5</v></c><c r="F3" s="4"><v>0.7</v></c>'
               '<c r="G3" s="5"><v>1234</v></c><c r="H3" s="6"><v>text?</v></c><c r="I3" s="7"><v>1</v></c></row>'
               '<row r="4"><c r="A4" t="b"><v>1</v></c><c r="B4" t="b"><v>0</v></c><c r="C4" t="e"><v>#DIV/0!</v></c>'
               '<c r="D4" t="str"><f>A1</f><v>calc</v></c><c r="E4" s="9"/><c r="F4"> </c></row>'
               '<row r="2"><c r="a2"><v>-0x10</v></c></row><row r="5"><c r="B5" s="2"/></row>')
SHEET2 = sheet('<row r="1"><c r="XFD1"><v>1</v></c></row><row r="1048576"><c r="A1048576" t="s"><v>2</v></c></row>')

XLSX_PARTS = {
    "full": [workbook(("Blad1", "rId1"), ("Blad2", "rId4")), STANDARD_RELS, STYLES, SHEET1, SHARED, SHEET2],
    "no_styles": [workbook(("Blad1", "rId1")), rels(("rId1", "worksheet", "worksheets/sheet1.xml"),
                                                   ("rId3", "sharedStrings", "sharedStrings.xml")),
                  "", sheet('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>1e5</v></c></row>'), SHARED],
    "same_name_twice": [workbook(("Dubbel", "rId1"), (" Dubbel ", "rId4")), STANDARD_RELS, STYLES,
                        sheet('<row r="1"><c r="A1"><v>1</v></c></row>'), SHARED,
                        sheet('<row r="1"><c r="A1"><v>2</v></c></row>')],
    "absolute_target": [workbook(("Blad1", "rId1")), rels(("rId1", "worksheet", "/xl/worksheets/sheet1.xml")),
                        "", sheet('<row r="1"><c r="A1" t="inlineStr"><is><r><t>a</t></r><r><t>b</t></r></is></c></row>')],
    "custom_palette": [workbook(("P", "rId1")), STANDARD_RELS,
                       f'<styleSheet xmlns="{MAIN}"><fills><fill><patternFill><bgColor indexed="64"/></patternFill></fill>'
                       '<fill><patternFill><bgColor rgb="FF00FF00" indexed="3"/></patternFill></fill></fills>'
                       '<cellStyleXfs/><cellXfs><xf fillId="0"/><xf fillId="1"/><xf fillId="70"/></cellXfs>'
                       '<colors><indexedColors>' + '<rgbColor rgb="FFABCDEF"/>' * 3 + '</indexedColors></colors></styleSheet>',
                       sheet('<row r="1"><c r="A1" s="0"><v>1</v></c><c r="B1" s="1"><v>2</v></c><c r="C1" s="2"><v>3</v></c></row>')],
    "prefixed_names": [f'<x:workbook xmlns:x="{MAIN}" xmlns:rel="{REL}"><x:sheets><sheet name="S" rel:id="rId1"/></x:sheets></x:workbook>',
                       rels(("rId1", "worksheet", "worksheets/sheet1.xml")), "",
                       f'<x:worksheet xmlns:x="{MAIN}"><x:sheetData><x:row r="1"/></x:sheetData></x:worksheet>'],
    "errors_missing_v": [workbook(("E", "rId1")), STANDARD_RELS, STYLES, sheet('<row r="1"><c r="A1"><f>1+1</f></c></row>')],
    "errors_bad_ref": [workbook(("E", "rId1")), STANDARD_RELS, STYLES, sheet('<row r="1"><c r="$A$1"><v>1</v></c></row>')],
    "big_row_number": [workbook(("E", "rId1")), STANDARD_RELS, "", sheet('<row r="2000000000"><c r="A2000000000"><v>1</v></c></row>')],
    "big_column": [workbook(("E", "rId1")), STANDARD_RELS, "", sheet('<row r="1"><c r="ZZZZZ1"><v>1</v></c></row>')],
    "nested_xml": [workbook(("N", "rId1")), STANDARD_RELS, "", sheet('<row r="1"><c r="A1"><v>' + "<x>" * 200 + "</x>" * 200 + '1</v></c></row>')],
}

# ODS ------------------------------------------------------------------------------------------
ODS_NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
          'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"')


def content(styles, tables):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content {ODS_NS} office:version="1.2">'
            f'<office:automatic-styles>{styles}</office:automatic-styles>'
            f'<office:body><office:spreadsheet>{tables}</office:spreadsheet></office:body></office:document-content>')


ODS_STYLES = ('<style:style style:name="ce1" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffcc00"/></style:style>'
              '<style:style style:name="ce2" style:family="table-cell"><style:table-cell-properties/></style:style>'
              '<style:style style:name="ce3" style:family="table-cell"><style:table-cell-properties fo:background-color="transparent"/></style:style>'
              '<style:style style:name="ce4" style:family="table-cell"><style:text-properties fo:color="#ff0000"/></style:style>')


def cell(attrs="", text=None):
    inner = "" if text is None else "".join(f"<text:p>{t}</text:p>" for t in text)
    return f"<table:table-cell {attrs}>{inner}</table:table-cell>"


ODS_CONTENT = {
    "values": content(ODS_STYLES, '<table:table table:name="Blad1">'
        '<table:table-column table:number-columns-repeated="3"/>'
        '<table:table-row>' + cell('office:value-type="string" table:style-name="ce1"', ["tekst", "tweede &amp; regel"])
        + cell('office:value-type="float" office:value="42"', ["42"])
        + cell('office:value-type="float" office:value="2.5"', ["2,5"])
        + cell('office:value-type="percentage" office:value="0.25"', ["25%"])
        + cell('office:value-type="currency" office:value="-3" office:currency="EUR"', ["-3 EUR"])
        + cell('office:value-type="float" office:value="1" table:formula="of:=TRUE()"', ["WAAR"])
        + cell('office:value-type="boolean" office:boolean-value="TRUE"', ["WAAR"])
        + '</table:table-row><table:table-row>'
        + cell('office:value-type="date" office:date-value="2023-06-23"', ["23-06-23"])
        + cell('office:value-type="date" office:date-value="2023-06-23T13:05:09.123456789+02:00"')
        + cell('office:value-type="date" office:date-value="+012023-06-23T13:05"')
        + cell('office:value-type="time" office:time-value="PT13H05M09.5S"', ["13:05:09"])
        + cell('office:value-type="time" office:time-value="PT49H"')
        + '<table:covered-table-cell/>' + cell('table:style-name="ce3"', ["a<text:s text:c=\"3\"/>b<text:span>c</text:span><text:tab/>d<text:line-break/>e"])
        + '</table:table-row></table:table>'),
    "repeats": content(ODS_STYLES, '<table:table table:name="Herhaling">'
        '<table:table-row table:number-rows-repeated="3">' + cell('table:number-columns-repeated="4" table:style-name="ce2"', ["x"])
        + cell('table:number-columns-repeated="1000"') + '</table:table-row>'
        '<table:table-row table:number-rows-repeated="100">' + cell('table:number-columns-repeated="50"') + '</table:table-row>'
        '<table:table-row>' + cell("", ["einde"]) + '</table:table-row>'
        '<table:table-row table:number-rows-repeated="1048570">' + cell('table:number-columns-repeated="16384"') + '</table:table-row>'
        '</table:table>'),
    "groups_and_nesting": content("", '<table:table table:name=" Groep ">'
        '<table:table-header-rows><table:table-row>' + cell("", ["kop"]) + '</table:table-row></table:table-header-rows>'
        '<table:table-row-group><table:table-row>' + cell("", ["in groep"]) + '</table:table-row></table:table-row-group>'
        '<table:table-row><table:table-cell><table:table table:name="binnen"><table:table-row>' + cell("", ["genest"])
        + '</table:table-row></table:table></table:table-cell></table:table-row></table:table>'
        '<table:table table:name="Groep"><table:table-row>' + cell("", ["tweede"]) + '</table:table-row></table:table>'),
    "bad_values": content("", '<table:table table:name="Fout"><table:table-row>'
        + cell('office:value-type="float" office:value="abc"') + '</table:table-row></table:table>'),
    "bad_date": content("", '<table:table table:name="Fout"><table:table-row>'
        + cell('office:value-type="date" office:date-value="2023-13-45T25:61:61"') + '</table:table-row></table:table>'),
    "no_name": content("", '<table:table><table:table-row>' + cell("", ["x"]) + '</table:table-row></table:table>'),
    "negative_repeat": content("", '<table:table table:name="N"><table:table-row table:number-rows-repeated="-1">'
        + cell('table:number-columns-repeated="0x10"', ["x"]) + '</table:table-row></table:table>'),
    "empty": "",
    "not_xml": "<office:document-content",
}


def write(folder, name, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def main():
    seeds = HERE / "seeds"
    for target in ["fuzz_csv_rows", "fuzz_delimited", "fuzz_zip", "fuzz_decode_bytes", "fuzz_xlsx", "fuzz_ods"]:
        folder = seeds / target
        if folder.exists():
            for old in folder.iterdir():
                if not old.name.startswith(("regression-", "encrypted_")):
                    old.unlink()

    for name, text in DELIMITED.items():
        write(seeds / "fuzz_csv_rows", name, text)
        write(seeds / "fuzz_delimited", name, text)
    for name, data in LATIN1.items():
        write(seeds / "fuzz_csv_rows", name, data)
        write(seeds / "fuzz_delimited", name, data)

    for name, parts in XLSX_PARTS.items():
        write(seeds / "fuzz_xlsx", name, SEP.join(parts))
    for name, text in ODS_CONTENT.items():
        write(seeds / "fuzz_ods", name, text)

    xlsx_paths = ["xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/worksheets/sheet1.xml",
                  "xl/sharedStrings.xml", "xl/worksheets/sheet2.xml"]
    full = list(zip(xlsx_paths, XLSX_PARTS["full"]))
    ods = [("mimetype", ODS_MIME, zipfile.ZIP_STORED), ("content.xml", ODS_CONTENT["values"])]
    packages = {
        "xlsx_full": zip_bytes(full),
        "xlsx_stored": zip_bytes(full, compression=zipfile.ZIP_STORED),
        "ods_values": zip_bytes(ods),
        "ods_repeats": zip_bytes([("mimetype", ODS_MIME, zipfile.ZIP_STORED), ("content.xml", ODS_CONTENT["repeats"])]),
        "mimetype_other": zip_bytes([("mimetype", "application/zip"), ("xl/workbook.xml", XLSX_PARTS["full"][0])]),
        "mimetype_with_newline": zip_bytes([("mimetype", ODS_MIME + "\n"), ("content.xml", ODS_CONTENT["values"])]),
        "mimetype_not_utf8": zip_bytes([("mimetype", b"\xff\xfe")]),
        "duplicate_entries": zip_bytes([("mimetype", ODS_MIME), ("content.xml", "<x/>"), ("content.xml", ODS_CONTENT["values"])]),
        "zip64": zip_bytes(full[:4], allowZip64=True),
        "empty_zip": zip_bytes([]),
        "not_a_zip": b"PK\x03\x04 this is not really a zip",
        "ole_header": b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\x00" * 64,
    }
    for name, data in packages.items():
        write(seeds / "fuzz_decode_bytes", name, data)
        write(seeds / "fuzz_zip", name, data)
    # Damage for the ZIP layer: a truncated archive, a wrong checksum, a broken deflate stream.
    good = packages["ods_values"]
    write(seeds / "fuzz_zip", "truncated", good[: len(good) // 2])
    bad_crc = bytearray(zip_bytes([("a.txt", "hello hello hello")]))
    bad_crc[14] ^= 0xFF
    write(seeds / "fuzz_zip", "bad_crc", bytes(bad_crc))
    broken = bytearray(zip_bytes([("a.txt", "hello " * 100)]))
    broken[30 + len("a.txt") + 2] ^= 0x55
    write(seeds / "fuzz_zip", "broken_deflate", bytes(broken))
    write(seeds / "fuzz_zip", "bomb_like", zip_bytes([("zeros", b"\x00" * 2_000_000)]))
    write(seeds / "fuzz_zip", "directory_entry", zip_bytes([("xl/", ""), ("xl/a", "x")]))


if __name__ == "__main__":
    main()
