// An OpenDocument text as one page: its header, body and footer at the
// page's size and margins.
import type { PageLayout } from "./reader";
import { restNote } from "../host/paged/rest";

export async function renderOdt(bytes: ArrayBuffer): Promise<Node[]> {
  const { readOdt, renderOdtHtml } = await import("./reader");
  const odt = readOdt(new Uint8Array(bytes));
  const inert = document.implementation.createHTMLDocument("");
  const layout: PageLayout = odt.pageLayout ?? {};
  const page = inert.createElement("section");
  page.className = "odt-page";
  page.style.setProperty("width", layout.width ?? "21cm");
  page.style.setProperty("min-height", layout.height ?? "29.7cm");
  page.style.setProperty("padding-top", layout.marginTop ?? "2cm");
  page.style.setProperty("padding-right", layout.marginRight ?? "2cm");
  page.style.setProperty("padding-bottom", layout.marginBottom ?? "2cm");
  page.style.setProperty("padding-left", layout.marginLeft ?? "2cm");
  for (const [tag, nodes] of [
    ["header", odt.header],
    ["article", odt.body],
    ["footer", odt.footer],
  ] as const) {
    const part = inert.createElement(tag);
    if (nodes.length) part.innerHTML = renderOdtHtml(nodes, { fragment: true });
    page.append(part);
  }
  const desk = inert.createElement("div");
  desk.className = "odt-desk";
  desk.append(page);
  if (odt.cut) page.querySelector("article")!.append(restNote(inert));
  return [desk];
}
