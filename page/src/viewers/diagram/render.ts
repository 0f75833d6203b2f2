// Every kind of diagram ends as one SVG, handed to the page as a picture
// (an SVG image runs no script and loads nothing).
import { checkSvgPicturesIn, oneShot, parseDocumentXml } from "../host";
import { nextTurn } from "../host/nextTurn";
import { drawDrawioPart } from "./drawio";
import { drawExcalidrawScene, readExcalidrawScene, type ExcalidrawScene, type SceneReply } from "./excalidraw";
import type { DotReply } from "./graphviz";
import { renderMermaid } from "./mermaid";

export interface RenderedDiagram {
  /** An SVG data URL. */
  url: string;
  width: number;
  height: number;
  /** Said under the picture when only part of the document is drawn. */
  note?: string;
}

const FALLBACK = { width: 800, height: 600 };

/** The drawing's size: the viewBox's, else the width and height attributes (units dropped), else 800 × 600. */
export function diagramSize(root: Element): { width: number; height: number } {
  const box = (root.getAttribute("viewBox") ?? "").trim().split(/[\s,]+/);
  if (box.length === 4) {
    const [, , width, height] = box.map(Number);
    if (width > 0 && height > 0) return { width, height };
  }
  const width = parseFloat(root.getAttribute("width") ?? "");
  const height = parseFloat(root.getAttribute("height") ?? "");
  return width > 0 && height > 0 ? { width, height } : FALLBACK;
}

function base64(bytes: Uint8Array): string {
  let binary = "";
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary);
}

/** The SVG text as a sized picture address; SVG pictures inside it pass the SVG door. */
export async function svgPicture(svg: string): Promise<RenderedDiagram> {
  const doc = parseDocumentXml(svg, "image/svg+xml");
  const root = doc.documentElement;
  if (doc.getElementsByTagNameNS("*", "parsererror").length > 0 || root.localName !== "svg") {
    throw new Error("The diagram came out empty.");
  }
  const { width, height } = diagramSize(root);
  root.setAttribute("width", String(width));
  root.setAttribute("height", String(height));
  root.removeAttribute("style");
  if (!root.getAttribute("xmlns")) root.setAttribute("xmlns", "http://www.w3.org/2000/svg");
  await checkSvgPicturesIn(root);
  const text = new XMLSerializer().serializeToString(root);
  return { url: "data:image/svg+xml;base64," + base64(new TextEncoder().encode(text)), width, height };
}

function dotSvg(text: string, signal?: AbortSignal): Promise<string> {
  if (typeof Worker === "undefined") return import("./graphviz").then(({ renderDot }) => renderDot(text));
  const worker = new Worker(new URL("./graphviz.worker.ts", import.meta.url), { type: "module" });
  const job = oneShot<DotReply>(worker, text);
  signal?.addEventListener("abort", () => job.cancel());
  return job.promise.then((reply) => {
    if ("error" in reply) throw new Error(reply.error);
    return reply.svg;
  });
}

/** An Excalidraw scene read in a worker: the page never parses the whole JSON. */
function excalidrawScene(text: string, signal?: AbortSignal): Promise<ExcalidrawScene> {
  if (typeof Worker === "undefined") return Promise.resolve().then(() => readExcalidrawScene(text));
  const worker = new Worker(new URL("./excalidraw.worker.ts", import.meta.url), { type: "module" });
  const job = oneShot<SceneReply>(worker, text);
  signal?.addEventListener("abort", () => job.cancel());
  return job.promise.then((reply) => {
    if ("error" in reply) throw new Error(reply.error);
    return reply.scene;
  });
}

/** The text of a diagram file drawn by its kind; an abort stops a Graphviz layout. */
export async function renderDiagram(text: string, ext: string, signal?: AbortSignal): Promise<RenderedDiagram> {
  if (ext === "mmd" || ext === "mermaid") return svgPicture(await renderMermaid(text));
  if (ext === "dot" || ext === "gv") return svgPicture(await dotSvg(text, signal));
  const { root, note } =
    ext === "excalidraw" ? drawExcalidrawScene(await excalidrawScene(text, signal)) : drawDrawioPart(text);
  await nextTurn();
  return { ...(await svgPicture(new XMLSerializer().serializeToString(root))), note };
}
