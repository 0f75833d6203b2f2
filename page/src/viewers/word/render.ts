// Word documents through docx-preview. The package is unpacked here first,
// bounded by its declared sizes, and handed on stored: the library's own
// unzipping checks sizes only after inflating a member whole.
import { zipSync } from "fflate";
import { checkPackageXml } from "../host";
import { UNPACK_LIMIT, unpackBounded } from "../host/odf";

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
 * The package re-zipped without compression, each member at most its declared
 * size and every XML member through the XML door.
 */
export function boundedPackage(bytes: Uint8Array, limit = UNPACK_LIMIT): Uint8Array {
  const files = unpackBounded(bytes, { limit });
  checkPackageXml(files);
  return zipSync(Object.fromEntries(files), { level: 0 });
}

export async function renderDocx(bytes: ArrayBuffer): Promise<Node[]> {
  const docx = await import("docx-preview");
  const parsed = await docx.parseAsync(boundedPackage(new Uint8Array(bytes)), options);
  return docx.renderDocument(parsed, options);
}
