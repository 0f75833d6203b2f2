import fs from "node:fs";
import { createRequire } from "node:module";
import { describe, expect, it } from "vitest";
import { MAX_DECODED_STREAM, limitPdfWorker } from "./workerLimits";

const workerFile = createRequire(import.meta.url).resolve("pdfjs-dist/build/pdf.worker.mjs");

describe("pdf.js worker stream caps", () => {
  it("go into the installed pdf.js, in both places a decoded stream grows", () => {
    const code = limitPdfWorker(fs.readFileSync(workerFile, "utf8"));
    expect(code.split(`if (requested > ${MAX_DECODED_STREAM}) throw`)).toHaveLength(2);
    expect(code.split(`if (totalLength > ${MAX_DECODED_STREAM}) throw`)).toHaveLength(2);
  });

  it("fail loudly on a worker without the expected places", () => {
    expect(() => limitPdfWorker("class DecodeStream { ensureBuffer(n) { return n; } }")).toThrow(/no single place/);
  });
});
