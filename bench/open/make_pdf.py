"""Writes a PDF of N pages, each with a heading, some lines of text and a few
rectangles, to the given path: python3 make_pdf.py PAGES OUT.pdf"""
import sys

pages, out = int(sys.argv[1]), sys.argv[2]
objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
           3: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}
kids = []
for p in range(pages):
    page, content = 4 + 2 * p, 5 + 2 * p
    kids.append(f"{page} 0 R")
    lines = [f"BT /F1 24 Tf 72 740 Td (Page {p + 1} of {pages}) Tj ET"]
    for i in range(40):
        lines.append(f"BT /F1 11 Tf 72 {700 - i * 15} Td (Line {i + 1} of page {p + 1}: "
                     "the quick brown fox jumps over the lazy dog.) Tj ET")
    for i in range(4):
        lines.append(f"0.{2 + i} 0.4 0.{8 - i} rg {72 + i * 120} 60 100 30 re f")
    stream = "\n".join(lines).encode()
    objects[content] = b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream"
    objects[page] = (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                     f"/Resources << /Font << /F1 3 0 R >> >> /Contents {content} 0 R >>").encode()
objects[2] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {pages} >>".encode()

body = bytearray(b"%PDF-1.4\n")
offsets = {}
for n in sorted(objects):
    offsets[n] = len(body)
    body += b"%d 0 obj\n" % n + objects[n] + b"\nendobj\n"
xref = len(body)
count = max(objects) + 1
body += b"xref\n0 %d\n0000000000 65535 f \n" % count
for n in range(1, count):
    body += b"%010d 00000 n \n" % offsets[n]
body += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref)
with open(out, "wb") as f:
    f.write(body)
