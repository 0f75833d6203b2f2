#!/usr/bin/python3
"""Writes a 4-sheet workbook and an 8 MB SQLite database of 42 tables for the screen figures.

Usage: make_office.py OUT_DIR. The workbook is written by hand (inline strings).
"""
import os
import sqlite3
import sys
import zipfile
from xml.sax.saxutils import escape

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

SHEETS = 4
ROWS = 2000
COLS = 8


def col(n):
    s = ""
    n += 1
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


def sheet(k):
    rows = []
    for r in range(ROWS):
        cells = []
        for c in range(COLS):
            ref = f"{col(c)}{r + 1}"
            if r == 0:
                cells.append(f'<c r="{ref}" t="inlineStr"><is><t>Column {c + 1}</t></is></c>')
            elif c % 2:
                cells.append(f'<c r="{ref}" t="inlineStr"><is><t>{escape(f"item {k}.{r}.{c}")}</t></is></c>')
            else:
                cells.append(f'<c r="{ref}"><v>{r * (c + 1) + k * 0.25}</v></c>')
        rows.append(f'<row r="{r + 1}">{"".join(cells)}</row>')
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            f'<sheetData>{"".join(rows)}</sheetData></worksheet>')


MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
with zipfile.ZipFile(os.path.join(out, "sheets-4.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    overrides = "".join(
        f'<Override PartName="/xl/worksheets/sheet{i + 1}.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        for i in range(SHEETS))
    z.writestr("[Content_Types].xml",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="xml" ContentType="application/xml"/>'
               '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
               f'{overrides}</Types>')
    z.writestr("_rels/.rels",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    sheets = "".join(f'<sheet name="Sheet {i + 1}" sheetId="{i + 1}" r:id="rId{i + 1}"/>' for i in range(SHEETS))
    z.writestr("xl/workbook.xml",
               f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook xmlns="{MAIN}" xmlns:r="{REL}">'
               f'<sheets>{sheets}</sheets></workbook>')
    rels = "".join(f'<Relationship Id="rId{i + 1}" Type="{REL}/worksheet" Target="worksheets/sheet{i + 1}.xml"/>'
                   for i in range(SHEETS))
    z.writestr("xl/_rels/workbook.xml.rels",
               '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{rels}</Relationships>')
    for i in range(SHEETS):
        z.writestr(f"xl/worksheets/sheet{i + 1}.xml", sheet(i))

db = os.path.join(out, "tables-42.db")
if os.path.exists(db):
    os.remove(db)
con = sqlite3.connect(db)
for t in range(42):
    con.execute(f"CREATE TABLE t{t:02} (id INTEGER PRIMARY KEY, name TEXT, value REAL, note TEXT)")
    con.executemany(f"INSERT INTO t{t:02} (name, value, note) VALUES (?, ?, ?)",
                    ((f"name {t}.{i}", i * 0.5, "note " * 30) for i in range(1000)))
con.commit()
con.execute("VACUUM")
con.close()
