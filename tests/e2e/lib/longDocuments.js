// Word, OpenDocument and Rich Text files of sixty thousand short paragraphs,
// written into a folder; the end-to-end tests and the benchmark open them.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const PARAGRAPHS = 60000;

const zip = (file, members) =>
  execFileSync('/usr/bin/python3', ['-c', `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in json.load(sys.stdin):
        z.writestr(name, text, zipfile.ZIP_STORED if name == 'mimetype' else zipfile.ZIP_DEFLATED)
`, file], { input: JSON.stringify(members) });

/** The three long documents: longDocx, longOdt, longRtf. */
export function longDocuments(dir) {
  const files = {
    longDocx: path.join(dir, 'long.docx'),
    longOdt: path.join(dir, 'long.odt'),
    longRtf: path.join(dir, 'long.rtf'),
  };
  const n = [...Array(PARAGRAPHS).keys()];
  const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"';
  zip(files.longDocx, [
    ['[Content_Types].xml', '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      + '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>'],
    ['_rels/.rels', '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
      + '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>'],
    ['word/document.xml', `<?xml version="1.0"?><w:document ${W}><w:body>${n.map((i) => `<w:p><w:r><w:t>Paragraph ${i}</w:t></w:r></w:p>`).join('')}<w:sectPr/></w:body></w:document>`],
  ]);
  const O = 'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"';
  zip(files.longOdt, [
    ['mimetype', 'application/vnd.oasis.opendocument.text'],
    ['content.xml', `<?xml version="1.0"?><office:document-content ${O}><office:body><office:text>${n.map((i) => `<text:p>Paragraph ${i}</text:p>`).join('')}</office:text></office:body></office:document-content>`],
    ['META-INF/manifest.xml', '<?xml version="1.0"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>'],
  ]);
  fs.writeFileSync(files.longRtf, `{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0 ${n.map((i) => `Paragraph ${i}\\par `).join('')}}`);
  return files;
}
