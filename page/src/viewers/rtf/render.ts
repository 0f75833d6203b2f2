// Rich Text through rtf.js: one element per paragraph, put on an A4 page;
// tables are marked before the library reads the file and gathered after.
import { PAGED_PARAGRAPH_LIMIT, restNote } from "../host/paged/rest";
import { gatherTables, markTables } from "./tables";

const littleEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

/** Each byte as the code unit of the same value: widened, then read as UTF-16. */
export function latin1(bytes: Uint8Array): string {
  return new TextDecoder(littleEndian ? "utf-16le" : "utf-16be").decode(new Uint16Array(bytes));
}

function bytesOf(text: string): ArrayBuffer {
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
  return out.buffer;
}

export async function renderRtf(bytes: ArrayBuffer, limit = PAGED_PARAGRAPH_LIMIT): Promise<Node[]> {
  const { RTFJS, EMFJS, WMFJS } = await import("rtf.js");
  RTFJS.loggingEnabled(false);
  EMFJS.loggingEnabled(false);
  WMFJS.loggingEnabled(false);
  const marked = markTables(latin1(new Uint8Array(bytes)), limit);
  const elements = await new RTFJS.Document(bytesOf(marked.text), {}).render();
  const desk = document.createElement("div");
  desk.className = "rtf-desk";
  const page = document.createElement("section");
  page.className = "rtf-page";
  page.append(...gatherTables(elements, marked));
  if (marked.cut) page.append(restNote(document, limit));
  desk.append(page);
  return [desk];
}
