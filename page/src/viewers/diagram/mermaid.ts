// Mermaid, loaded on first use. It cleans labels with the dompurify module's
// default instance and adds hooks to it; the page's own cleaning uses an
// instance of its own, so that stays as it was.
import type { Mermaid } from "mermaid";
import { pictureOnlyFromData } from "./mermaidText";

let loading: Promise<Mermaid> | null = null;
let renders = 0;

// Mermaid's own secure keys, then every key whose value becomes style text:
// a diagram's directives and front matter cannot set them.
const secure = [
  "secure",
  "securityLevel",
  "startOnLoad",
  "maxTextSize",
  "suppressErrorRendering",
  "maxEdges",
  "themeCSS",
  "themeVariables",
  "fontFamily",
  "altFontFamily",
  "fontSize",
  "fontWeight",
  "actorFontFamily",
  "actorFontSize",
  "actorFontWeight",
  "noteFontFamily",
  "noteFontSize",
  "noteFontWeight",
  "messageFontFamily",
  "messageFontSize",
  "messageFontWeight",
];

function loadMermaid(): Promise<Mermaid> {
  loading ??= import("mermaid").then(
    ({ default: mermaid }) => {
      mermaid.initialize({
        startOnLoad: false,
        securityLevel: "strict",
        htmlLabels: false,
        theme: "default",
        maxTextSize: MERMAID_TEXT,
        secure,
      });
      return mermaid;
    },
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

/**
 * Mermaid's markup as XML: it is written as HTML, where a label's elements
 * in a foreignObject are HTML by their place; read as XML they would be SVG
 * and draw nothing. Read back as HTML, they are written with their namespace.
 */
export function svgAsXml(markup: string): string {
  const doc = new DOMParser().parseFromString(`<!doctype html><body>${markup}`, "text/html");
  const root = doc.body.querySelector("svg");
  if (!root) throw new Error("The diagram came out empty.");
  return new XMLSerializer().serializeToString(root);
}

/** Mermaid's own bound on a diagram's text, checked here so the viewer says it in its own words. */
export const MERMAID_TEXT = 50_000;
export const MERMAID_TOO_LONG = "Its text is longer than 50,000 characters, more than can be laid out here.";

/** The diagram as SVG text; fails with mermaid's message. */
export async function renderMermaid(text: string): Promise<string> {
  if (text.length > MERMAID_TEXT) throw new Error(MERMAID_TOO_LONG);
  const mermaid = await loadMermaid();
  const id = `kelvara-mermaid-${renders++}`;
  try {
    return svgAsXml((await mermaid.render(id, pictureOnlyFromData(text))).svg);
  } catch (error) {
    // A failed render leaves its scratch element in the page.
    document.getElementById("d" + id)?.remove();
    throw error;
  }
}
