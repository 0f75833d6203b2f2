#!/usr/bin/python3
"""Writes a long EPUB and a 100-page Word document for the open figures.

Usage: make_books.py OUT_DIR. The Word document is converted by LibreOffice
from a flat document; it is left out when LibreOffice is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
LOREM = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore. "

chapters = 60
with zipfile.ZipFile(os.path.join(out, "long.epub"), "w") as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "application/epub+zip")
    z.writestr("META-INF/container.xml", '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>', zipfile.ZIP_DEFLATED)
    items = "".join(f'<item id="c{i}" href="c{i}.xhtml" media-type="application/xhtml+xml"/>' for i in range(chapters))
    refs = "".join(f'<itemref idref="c{i}"/>' for i in range(chapters))
    nav = "".join(f'<li><a href="c{i}.xhtml">Chapter {i + 1}</a></li>' for i in range(chapters))
    z.writestr("content.opf", f'<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id"><metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:identifier id="id">bench</dc:identifier><dc:title>Long</dc:title><dc:language>en</dc:language></metadata><manifest><item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>{items}</manifest><spine>{refs}</spine></package>', zipfile.ZIP_DEFLATED)
    z.writestr("nav.xhtml", f'<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>n</title></head><body><nav epub:type="toc"><ol>{nav}</ol></nav></body></html>', zipfile.ZIP_DEFLATED)
    for i in range(chapters):
        body = "".join(f"<p>{i}.{j} {LOREM * 5}</p>" for j in range(60))
        z.writestr(f"c{i}.xhtml", f'<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml"><head><title>{i}</title></head><body><h1>Chapter {i + 1}</h1>{body}</body></html>', zipfile.ZIP_DEFLATED)

office = shutil.which("libreoffice") or shutil.which("soffice")
if office:
    ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"')
    parts = []
    for page in range(100):
        style = ' text:style-name="PB"' if page else ""
        parts.append(f'<text:h text:outline-level="1"{style}>Page {page + 1}</text:h>')
        parts += [f"<text:p>{page}.{j} {LOREM * 3}</text:p>" for j in range(10)]
    fodt = (f'<?xml version="1.0"?><office:document {ns} office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">'
            '<office:automatic-styles><style:style style:name="PB" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style></office:automatic-styles>'
            f'<office:body><office:text>{"".join(parts)}</office:text></office:body></office:document>')
    src = os.path.join(out, "pages-100.fodt")
    with open(src, "w") as f:
        f.write(fodt)
    profile = tempfile.mkdtemp(prefix="kelvara-lo-")
    try:
        subprocess.run([office, f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "docx",
                        "--outdir", out, src], capture_output=True, timeout=300)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
