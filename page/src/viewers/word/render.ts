// Word documents through docx-preview. The package is unpacked here first,
// bounded by its declared sizes, and handed on stored: the library's own
// unzipping checks sizes only after inflating a member whole.
import { zipSync } from "fflate";
import { checkPackageXml } from "../host";
import { nextTurn } from "../host/nextTurn";
import { UNPACK_LIMIT, unpackBounded } from "../host/odf";
import { PAGED_PARAGRAPH_LIMIT, restNote } from "../host/paged/rest";
import { strengthenCharacterStyles } from "./characterStyles";
import { fillPageDefaults } from "./pageDefaults";
import { trimBody } from "./trimBody";

const options = {
  className: "docx",
  inWrapper: true,
  breakPages: true,
  useBase64URL: true,
  renderAltChunks: false,
  renderChanges: false,
  renderComments: false,
} as const;

/**
 * The package re-zipped without compression, each member at most its
 * declared size, every XML member through the XML door, the main part cut
 * after about paragraphs paragraphs.
 */
export function boundedPackage(
  bytes: Uint8Array,
  limit = UNPACK_LIMIT,
  paragraphs = Infinity,
): { zip: Uint8Array; cut: boolean } {
  const files = unpackBounded(bytes, { limit });
  checkPackageXml(files);
  let cut = false;
  const main = files.get("word/document.xml");
  if (main && paragraphs < Infinity) {
    const trimmed = trimBody(new TextDecoder().decode(main), paragraphs);
    if (trimmed.cut) {
      files.set("word/document.xml", new TextEncoder().encode(trimmed.xml));
      cut = true;
    }
  }
  return { zip: zipSync(Object.fromEntries(files), { level: 0 }), cut };
}

/** Keeps the first limit body elements of a parsed document; answers whether any were left out. */
export function capBody(parsed: unknown, limit: number): boolean {
  const body = (parsed as { documentPart?: { body?: { children?: unknown[] } } }).documentPart?.body;
  if (!body?.children || body.children.length <= limit) return false;
  body.children = body.children.slice(0, limit);
  return true;
}

export async function renderDocx(bytes: ArrayBuffer, limit = PAGED_PARAGRAPH_LIMIT): Promise<Node[]> {
  const docx = await import("docx-preview");
  const bounded = boundedPackage(new Uint8Array(bytes), UNPACK_LIMIT, limit);
  const parsed = await docx.parseAsync(bounded.zip, options);
  fillPageDefaults(parsed);
  const cut = capBody(parsed, limit) || bounded.cut;
  await nextTurn();
  const nodes = await docx.renderDocument(parsed, options);
  strengthenCharacterStyles(nodes, parsed);
  if (cut) {
    const wrapper = nodes.find((n): n is Element => n instanceof Element && n.classList.contains("docx-wrapper"));
    if (wrapper) wrapper.append(restNote(document, limit));
    else nodes.push(restNote(document, limit));
  }
  return nodes;
}
