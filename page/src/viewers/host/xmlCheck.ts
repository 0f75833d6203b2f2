// The check every document XML passes before anything parses it: an internal
// subset that declares entities is refused, since expanding them can turn a
// kilobyte into gigabytes on the page thread.
import { declaresEntities, findDoctype, prologStart } from "./doctype";
import { decodeXml } from "./xmlEncoding";

/** The sentence a viewer shows for refused XML. */
export const XML_REFUSED = "It declares entities of its own, which are not read.";

export class XmlRefused extends Error {
  constructor() {
    super(XML_REFUSED);
    this.name = "XmlRefused";
  }
}

/** Whether the text's DOCTYPE declares entities. */
export function declaresXmlEntities(text: string): boolean {
  const doctype = findDoctype(text);
  return !!doctype?.subset && declaresEntities(doctype.subset);
}

/** The text itself once checked; throws XmlRefused when its DOCTYPE declares entities. */
export function checkXml(text: string): string {
  if (declaresXmlEntities(text)) throw new XmlRefused();
  return text;
}

// The prolog comes before the first element, so the head of the bytes
// usually holds it; only a prolog that runs past the head is read whole.
const HEAD = 64 * 1024;

/** Whether these bytes, read as the engine reads XML, declare entities. */
export function xmlBytesDeclareEntities(bytes: Uint8Array): boolean {
  if (bytes.length > HEAD) {
    const head = decodeXml(bytes.subarray(0, HEAD));
    const doctype = findDoctype(head);
    // Nine characters are enough to tell a DOCTYPE.
    if (!doctype && prologStart(head) + 9 < head.length) return false;
    if (doctype && doctype.end < head.length) return !!doctype.subset && declaresEntities(doctype.subset);
  }
  return declaresXmlEntities(decodeXml(bytes));
}
