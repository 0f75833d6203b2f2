// The pdf.js worker, bundled by the page's build so that its stream caps go in.
import "pdfjs-dist/build/pdf.worker.mjs";
