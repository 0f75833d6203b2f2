// Large and oversized diagrams, fonts and comics, written into a folder; the
// end-to-end tests and the benchmark open the same files.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const WIDE = 100000;

/** A Mermaid flowchart, a draw.io page and an Excalidraw scene of 100,000 elements each. */
export function wideDiagrams(dir) {
  const mermaid = ['flowchart TD'];
  for (let i = 0; i < WIDE; i++) mermaid.push(`  n${i} --> n${i + 1}`);
  const cells = ['<mxCell id="0"/>', '<mxCell id="1" parent="0"/>'];
  for (let i = 0; i < WIDE; i++) {
    cells.push(`<mxCell id="v${i}" value="${i}" style="rounded=1;" vertex="1" parent="1"><mxGeometry x="${(i % 300) * 60}" y="${Math.floor(i / 300) * 40}" width="50" height="30" as="geometry"/></mxCell>`);
  }
  const elements = [];
  for (let i = 0; i < WIDE; i++) {
    elements.push({ id: `e${i}`, type: 'rectangle', x: (i % 300) * 60, y: Math.floor(i / 300) * 40, width: 50, height: 30, angle: 0,
      strokeColor: '#1e1e1e', backgroundColor: 'transparent', strokeWidth: 1, opacity: 100 });
  }
  const files = {
    wideMermaid: path.join(dir, 'wide.mmd'),
    wideDrawio: path.join(dir, 'wide.drawio'),
    wideExcalidraw: path.join(dir, 'wide.excalidraw'),
  };
  fs.writeFileSync(files.wideMermaid, mermaid.join('\n') + '\n');
  fs.writeFileSync(files.wideDrawio, `<mxfile><diagram id="p" name="Wide"><mxGraphModel><root>${cells.join('')}</root></mxGraphModel></diagram></mxfile>`);
  fs.writeFileSync(files.wideExcalidraw, JSON.stringify({ type: 'excalidraw', version: 2, elements, appState: {}, files: {} }));
  return files;
}

/** A packed draw.io page of 256 MiB, a WOFF font declaring a 1 GiB table, a comic page of 256 MiB. */
export function oversized(dir) {
  const files = {
    packedDrawio: path.join(dir, 'packed.drawio'),
    hugeWoff: path.join(dir, 'huge.woff'),
    hugeComic: path.join(dir, 'huge.cbz'),
  };
  const packed = zlib.deflateRawSync(Buffer.alloc(256 << 20, 0x61), { level: 9 });
  fs.writeFileSync(files.packedDrawio, `<mxfile><diagram id="p" name="Packed">${packed.toString('base64')}</diagram></mxfile>`);

  const table = zlib.deflateSync(Buffer.alloc(1 << 20), { level: 9 });
  const woff = Buffer.alloc(44 + 20 + table.length);
  woff.write('wOFF', 0, 'latin1');
  woff.writeUInt32BE(0x00010000, 4);
  woff.writeUInt32BE(woff.length, 8);
  woff.writeUInt16BE(1, 12);
  woff.writeUInt32BE(0x40000000, 16);
  woff.write('name', 44, 'latin1');
  woff.writeUInt32BE(64, 48);
  woff.writeUInt32BE(table.length, 52);
  woff.writeUInt32BE(0x40000000, 56);
  table.copy(woff, 64);
  fs.writeFileSync(files.hugeWoff, woff);

  execFileSync('/usr/bin/python3', ['-c', `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    with z.open('001.png', 'w', force_zip64=True) as page:
        block = bytes(1 << 20)
        for _ in range(256):
            page.write(block)
`, files.hugeComic]);
  return files;
}
