// pdf.js and its set-up, loaded the first time a PDF opens. Every CMap,
// standard font and image decoder comes from the page's own files.
import {
  GlobalWorkerOptions,
  PDFDataRangeTransport,
  PDFWorker,
  TextLayer,
  getDocument,
  type PDFDocumentLoadingTask,
  type PDFDocumentProxy,
} from "pdfjs-dist";
import { CANVAS_MAX_BYTES, MAX_IMAGE_PIXELS } from "./limits";
import { MAX_ANSWER, readHead, readRange, type Head } from "./ranges";
import { workerPort, workerUrl } from "./worker";
import { traceStep } from "../host/traceStep";

export { TextLayer };

// The web view cannot iterate a ReadableStream with for await, which
// getTextContent does.
const streamProto = ReadableStream.prototype as unknown as Record<symbol, unknown>;
streamProto[Symbol.asyncIterator] ??= async function* (this: ReadableStream) {
  const reader = this.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      yield value;
    }
  } finally {
    reader.releaseLock();
  }
};

GlobalWorkerOptions.workerSrc = workerUrl;

type Kind = "cMapUrl" | "standardFontDataUrl" | "wasmUrl";

const byName = (files: Record<string, string>) =>
  Object.fromEntries(Object.entries(files).map(([path, url]) => [path.slice(path.lastIndexOf("/") + 1), url]));

/** File name → address among the page files, by kind. */
export const bundled: Record<Kind, Record<string, string>> = {
  cMapUrl: byName(
    import.meta.glob<string>("/node_modules/pdfjs-dist/cmaps/*.bcmap", {
      query: "?url&no-inline",
      import: "default",
      eager: true,
    }),
  ),
  standardFontDataUrl: byName(
    import.meta.glob<string>("/node_modules/pdfjs-dist/standard_fonts/*.{pfb,ttf}", {
      query: "?url&no-inline",
      import: "default",
      eager: true,
    }),
  ),
  wasmUrl: byName(
    import.meta.glob<string>("/node_modules/pdfjs-dist/wasm/{jbig2,openjpeg}.wasm", {
      query: "?url&no-inline",
      import: "default",
      eager: true,
    }),
  ),
};

/** Hands pdf.js the bundled resource files it asks for. */
class BinaryDataFactory {
  async fetch({ kind, filename }: { kind: Kind; filename: string }): Promise<Uint8Array> {
    const table: Record<string, string> | undefined = bundled[kind];
    const url = table && Object.hasOwn(table, filename) ? table[filename] : undefined;
    if (!url) throw new Error(`No bundled file ${filename}`);
    const response = await fetch(url).catch(() => null);
    if (!response?.ok) throw new Error(`Could not load ${filename}`);
    return new Uint8Array(await response.arrayBuffer());
  }
}

/** Feeds pdf.js the byte ranges it asks for. */
class RangeReader extends PDFDataRangeTransport {
  private closed = false;
  constructor(
    private readonly url: string,
    length: number,
    head: Uint8Array,
  ) {
    super(length, head);
  }
  override requestDataRange(begin: number, end: number): void {
    readRange(this.url, begin, end, this.length).then(
      (bytes) => this.closed || this.onDataRange(begin, bytes),
      (error) => this.closed || console.error("PDF read:", error),
    );
  }
  override abort(): void {
    this.closed = true;
  }
}

let sharedWorker: PDFWorker | null = null;

function worker(): PDFWorker {
  sharedWorker ??= new PDFWorker({ port: workerPort() as never });
  return sharedWorker;
}

/** A document being opened; destroy ends it, at any point. */
export interface PdfLoad {
  promise: Promise<PDFDocumentProxy>;
  destroy(): void;
}

/** Opens the document at url; head, when given, is its readHead already asked for. */
export function openPdf(url: string, head: Promise<Head> = readHead(url)): PdfLoad {
  let task: PDFDocumentLoadingTask | null = null;
  let destroyed = false;
  const shared = worker();
  const promise = head.then(({ length, bytes }) => {
    traceStep("pdf head read");
    if (destroyed) throw new Error("The document was closed.");
    const whole = bytes.length >= length;
    task = getDocument({
      ...(whole ? { data: bytes } : { range: new RangeReader(url, length, bytes) }),
      // A chunk per answer of the local-file scheme: few round trips.
      rangeChunkSize: MAX_ANSWER,
      worker: shared,
      BinaryDataFactory,
      useWorkerFetch: false,
      cMapUrl: "bundled/",
      standardFontDataUrl: "bundled/",
      wasmUrl: "bundled/",
      enableXfa: false,
      isEvalSupported: false,
      maxImageSize: MAX_IMAGE_PIXELS,
      canvasMaxAreaInBytes: CANVAS_MAX_BYTES,
    });
    task.promise.then(
      () => traceStep("pdf document open"),
      () => undefined,
    );
    return task.promise;
  });
  return {
    promise,
    destroy() {
      destroyed = true;
      void task?.destroy();
    },
  };
}
