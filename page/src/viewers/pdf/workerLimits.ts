// A build step for the pdf.js worker: pdf.js has no option that bounds what a
// compressed stream inflates to, so a cap goes in where its decoded-stream
// buffer grows and where a decompression stream collects its output. A
// changed pdf.js fails the build rather than losing the cap.
import type { Plugin } from "vite";

/** Bytes one stream of a PDF may decode to. */
export const MAX_DECODED_STREAM = 128 * 1024 * 1024;

const refusal = `throw new Error("A stream of this PDF decodes to more than ${MAX_DECODED_STREAM} bytes.")`;

const caps: Array<[string, string]> = [
  [
    "  ensureBuffer(requested) {\n    const buffer = this.buffer;\n",
    `    if (requested > ${MAX_DECODED_STREAM}) ${refusal};\n`,
  ],
  ["        totalLength += chunk.byteLength;\n", `        if (totalLength > ${MAX_DECODED_STREAM}) ${refusal};\n`],
];

/** The worker's code with the caps in; throws when a place for one is not found exactly once. */
export function limitPdfWorker(code: string): string {
  let out = code;
  for (const [after, cap] of caps) {
    const parts = out.split(after);
    if (parts.length !== 2)
      throw new Error(`pdf.js worker: no single place for a stream cap after ${JSON.stringify(after)}`);
    out = parts[0] + after + cap + parts[1];
  }
  return out;
}

/** The Vite plugin that applies limitPdfWorker to pdf.js's worker module. */
export function pdfWorkerLimits(): Plugin {
  return {
    name: "kelvara-pdf-worker-limits",
    transform(code, id) {
      if (!id.split("?")[0].endsWith("/pdfjs-dist/build/pdf.worker.mjs")) return null;
      return { code: limitPdfWorker(code), map: null };
    },
  };
}
