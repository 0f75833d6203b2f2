// The style registry: named styles by family, each laid over its parent.
import { childElements, NS, attr } from "./xml";

/** Attribute local name to value. */
export type PropertyMap = Readonly<Record<string, string>>;

export interface StyleProperties {
  graphic: PropertyMap;
  paragraph: PropertyMap;
  text: PropertyMap;
  page: PropertyMap;
}

const XMLNS = "http://www.w3.org/2000/xmlns/";
const empty: PropertyMap = Object.freeze({});

/** The property element each set is read from. */
const setElements: Record<keyof StyleProperties, string> = {
  graphic: "graphic-properties",
  paragraph: "paragraph-properties",
  text: "text-properties",
  page: "drawing-page-properties",
};

/**
 * Styles of one or more documents; a later document's style replaces an
 * earlier one of the same family and name (styles.xml, then content.xml).
 */
export class OdpStyles {
  private readonly byKey = new Map<string, Element>();
  private readonly cache = new Map<string, PropertyMap>();
  private readonly resolving = new Set<string>();

  constructor(docs: readonly (Document | null | undefined)[]) {
    for (const doc of docs) {
      if (!doc) continue;
      for (const el of Array.from(doc.getElementsByTagNameNS(NS.style, "style"))) {
        const name = attr(el, "style", "name");
        if (name) this.byKey.set(`${attr(el, "style", "family") ?? ""}/${name}`, el);
      }
    }
  }

  /** The style element of a family and name, if registered. */
  element(family: string, name: string | null | undefined): Element | undefined {
    return name ? this.byKey.get(`${family}/${name}`) : undefined;
  }

  /** The four property sets of a style; empty sets for no name or an unknown one. */
  get(family: string, name: string | null | undefined): StyleProperties {
    return {
      graphic: this.properties(family, name, setElements.graphic),
      paragraph: this.properties(family, name, setElements.paragraph),
      text: this.properties(family, name, setElements.text),
      page: this.properties(family, name, setElements.page),
    };
  }

  /**
   * The attributes of one property element (local name, such as
   * "table-cell-properties") of a style, laid over its parent's. A style met
   * again while it is being resolved counts as empty, so a cycle ends.
   */
  properties(family: string, name: string | null | undefined, element: string): PropertyMap {
    if (!name) return empty;
    const key = `${family}/${name}`;
    const cacheKey = `${key}\n${element}`;
    const cached = this.cache.get(cacheKey);
    if (cached) return cached;
    const style = this.byKey.get(key);
    if (!style || this.resolving.has(cacheKey)) return empty;
    this.resolving.add(cacheKey);
    const parent = this.properties(family, attr(style, "style", "parent-style-name"), element);
    this.resolving.delete(cacheKey);
    const own: Record<string, string> = { ...parent };
    for (const props of childElements(style)) {
      if (props.namespaceURI !== NS.style || props.localName !== element) continue;
      for (const a of Array.from(props.attributes)) if (a.namespaceURI !== XMLNS) own[a.localName] = a.value;
    }
    const result = Object.freeze(own);
    this.cache.set(cacheKey, result);
    return result;
  }
}
