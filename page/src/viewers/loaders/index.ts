import { assetUrl, invoke } from "../../shell/bridge";
import type { DocumentInfo } from "../types";
import { useLoader, type Loaded } from "./useLoader";

export { type Loaded, useLoader, failureText } from "./useLoader";

type Doc = Pick<DocumentInfo, "path" | "modified">;

function readText(path: string): Promise<string> {
  return invoke<string>("read_text", { path });
}

async function readBytes(path: string): Promise<ArrayBuffer> {
  // A change on disk must not be answered from a cache.
  const response = await fetch(assetUrl(path), { cache: "no-store" });
  if (!response.ok) throw new Error(`Could not read the file (${response.status}).`);
  return response.arrayBuffer();
}

/** The document's text, read by the shell. */
export function useDocumentText(doc: Doc): Loaded<string> {
  return useLoader(doc, readText);
}

/** The document's bytes, over the shell's local-file scheme. */
export function useDocumentBytes(doc: Doc): Loaded<ArrayBuffer> {
  return useLoader(doc, readBytes);
}
