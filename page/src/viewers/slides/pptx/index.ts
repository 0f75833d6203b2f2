import type { SlideDeck } from "../deck";
import { readPresentation, type ReadOptions } from "./adapter";
import { buildPptxDeck } from "./build";

/** A PowerPoint file as a slide deck; it holds nothing to release. */
export async function readPptx(bytes: Uint8Array, options: ReadOptions = {}): Promise<SlideDeck> {
  return buildPptxDeck(await readPresentation(bytes, options));
}
