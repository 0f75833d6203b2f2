// Rich Text through rtf.js: one element per paragraph, put on an A4 page.
export async function renderRtf(bytes: ArrayBuffer): Promise<Node[]> {
  const { RTFJS, EMFJS, WMFJS } = await import("rtf.js");
  RTFJS.loggingEnabled(false);
  EMFJS.loggingEnabled(false);
  WMFJS.loggingEnabled(false);
  const elements = await new RTFJS.Document(bytes, {}).render();
  const desk = document.createElement("div");
  desk.className = "rtf-desk";
  const page = document.createElement("section");
  page.className = "rtf-page";
  page.append(...elements);
  desk.append(page);
  return [desk];
}
