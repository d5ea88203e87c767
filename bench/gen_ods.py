#!/usr/bin/env python3
"""Writes a briefing workbook as ODS for the benchmarks: a header and ROWS data rows of 14 columns
in the shape LibreOffice Calc saves them (typed cells, styles, each row's empty cells repeated to
column 1024, and the sheet ending in an empty row repeated to row 1,048,576).

    gen_ods.py ROWS OUTPUT.ods
"""
import random
import sys
import zipfile

NAMESPACES = (
    ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
    ' xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"'
    ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
    ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
    ' xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"'
    ' xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"'
    ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"'
    ' xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"'
    ' office:version="1.3"'
)
HEADERS = ["Titel", "Klant", "Datum", "Tijd", "Aantal", "Prijs", "Korting", "Akkoord", "Omschrijving",
           "Contact", "Telefoon", "Plaats", "Status", "Opmerking"]
WORDS = ("campagne voorjaar zomer najaar winter actie korting bakkerij fietsen koffie brood taart "
         "nieuwsbrief folder poster radio online winkel markt klant levering offerte").split()
CITIES = ["Amsterdam", "Rotterdam", "Den Haag", "Utrecht", "Eindhoven", "Groningen", "Zwolle", "Café Noord"]


def text_cell(text, style=None):
    style_attr = f' table:style-name="{style}"' if style else ""
    return (f'<table:table-cell{style_attr} office:value-type="string" calcext:value-type="string">'
            f"<text:p>{text}</text:p></table:table-cell>")


def sentence(rng, count):
    return " ".join(rng.choice(WORDS) for _ in range(count))


def data_row(rng, i):
    day = 1 + i % 28
    month = 1 + i % 12
    cells = [
        text_cell(f"Briefing {i:06d} {sentence(rng, 2)}", "ce1"),
        text_cell(f"{sentence(rng, 1).capitalize()} {rng.choice(['de Vries', 'Jansen', 'Smit', 'Bakker'])} B.V."),
        f'<table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2024-{month:02d}-{day:02d}"'
        f' calcext:value-type="date"><text:p>{day:02d}-{month:02d}-24</text:p></table:table-cell>',
        f'<table:table-cell office:value-type="time" office:time-value="PT{i % 24:02d}H{i % 60:02d}M00S"'
        f' calcext:value-type="time"><text:p>{i % 24:02d}:{i % 60:02d}:00</text:p></table:table-cell>',
        f'<table:table-cell office:value-type="float" office:value="{i % 500}" calcext:value-type="float">'
        f"<text:p>{i % 500}</text:p></table:table-cell>",
        f'<table:table-cell office:value-type="currency" office:currency="EUR" office:value="{i % 9973 / 4}"'
        f' calcext:value-type="currency"><text:p>€ {i % 9973 / 4:.2f}</text:p></table:table-cell>',
        f'<table:table-cell office:value-type="percentage" office:value="0.{i % 100:02d}"'
        f' calcext:value-type="percentage"><text:p>{i % 100}%</text:p></table:table-cell>',
        f'<table:table-cell office:value-type="boolean" office:boolean-value="{"true" if i % 3 else "false"}"'
        f' calcext:value-type="boolean"><text:p>{"TRUE" if i % 3 else "FALSE"}</text:p></table:table-cell>',
        '<table:table-cell office:value-type="string" calcext:value-type="string">'
        f"<text:p>{sentence(rng, 14).capitalize()}.</text:p><text:p>{sentence(rng, 12).capitalize()}"
        f'<text:s text:c="2"/>&amp; {sentence(rng, 6)}.</text:p></table:table-cell>',
        text_cell(f"{rng.choice(['Jan', 'Piet', 'Anna', 'Sanne', 'Mohamed'])} {rng.choice(['Jansen', 'de Boer', 'Smit'])}"),
        f'<table:table-cell office:value-type="float" office:value="6{i:08d}" calcext:value-type="float">'
        f"<text:p>6{i:08d}</text:p></table:table-cell>",
        text_cell(rng.choice(CITIES)),
        text_cell("open" if i % 4 else "klaar", "ce3" if i % 4 else None),
        ('<table:table-cell office:value-type="string" calcext:value-type="string"><text:p>Zie '
         f'<text:span text:style-name="T1">bijlage {i}</text:span> voor {sentence(rng, 3)}</text:p></table:table-cell>'
         if i % 5 == 0 else '<table:table-cell/>'),
    ]
    return f'<table:table-row table:style-name="ro1">{"".join(cells)}<table:table-cell table:number-columns-repeated="1010"/></table:table-row>'


def content(rows):
    rng = random.Random(20240301)
    yield f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content{NAMESPACES}>'
    yield ("<office:automatic-styles>"
           '<style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="0.889in"/></style:style>'
           '<style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="0.178in"/></style:style>'
           '<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default"><style:text-properties fo:font-weight="bold"/></style:style>'
           '<style:style style:name="ce2" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N37"/>'
           '<style:style style:name="ce3" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:background-color="#ffcc00"/></style:style>'
           '<style:style style:name="ce4" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:background-color="#c0c0c0"/><style:text-properties fo:font-weight="bold"/></style:style>'
           '<style:style style:name="T1" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>'
           "</office:automatic-styles>")
    yield ('<office:body><office:spreadsheet><table:calculation-settings table:automatic-find-labels="false"/>'
           '<table:table table:name="Briefing" table:style-name="ta1">'
           '<table:table-column table:style-name="co1" table:number-columns-repeated="1024" table:default-cell-style-name="Default"/>')
    yield ('<table:table-row table:style-name="ro1">' + "".join(text_cell(h, "ce4") for h in HEADERS) +
           '<table:table-cell table:number-columns-repeated="1010"/></table:table-row>')
    chunk = []
    for i in range(1, rows + 1):
        chunk.append(data_row(rng, i))
        if len(chunk) == 1000:
            yield "".join(chunk)
            chunk = []
    yield "".join(chunk)
    yield (f'<table:table-row table:style-name="ro1" table:number-rows-repeated="{1048576 - rows - 1}">'
           '<table:table-cell table:number-columns-repeated="1024"/></table:table-row>')
    yield "</table:table><table:named-expressions/></office:spreadsheet></office:body></office:document-content>"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    rows, output = int(sys.argv[1]), sys.argv[2]
    with zipfile.ZipFile(output, "w") as package:
        package.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                         compress_type=zipfile.ZIP_STORED)
        info = zipfile.ZipInfo("content.xml", date_time=(2024, 3, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        with package.open(info, "w", force_zip64=True) as entry:
            for part in content(rows):
                entry.write(part.encode("utf-8"))
        package.writestr("META-INF/manifest.xml",
                         '<?xml version="1.0" encoding="UTF-8"?>\n<manifest:manifest xmlns:manifest='
                         '"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">'
                         '<manifest:file-entry manifest:full-path="/" manifest:media-type='
                         '"application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry '
                         'manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>',
                         compress_type=zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    main()
