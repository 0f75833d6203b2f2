import { useEffect } from "react";
import { colourLines, type Scheme } from "../host/colour";
import type { LineBlocks } from "./lineBlocks";

/**
 * Colours the blocks' lines in this language and scheme, without a language
 * not at all. Slices go to the blocks only while the run is still the
 * current one, and a run that no longer stands takes its colours away, so
 * colours of other lines or another scheme never show.
 */
export function useColours(blocks: LineBlocks, language: string | undefined, scheme: Scheme): void {
  useEffect(() => {
    if (!language) return;
    const control = new AbortController();
    blocks.startColours();
    // In virtual mode only the lines up to the view are coloured, and more as it moves on.
    const reach = blocks.virtual ? blocks : undefined;
    colourLines(
      blocks.lines,
      language,
      scheme,
      control.signal,
      (from, html) => {
        if (!control.signal.aborted) blocks.addColours(from, html);
      },
      reach,
    )
      .catch((error: unknown) => console.warn("Could not colour the code", error))
      .finally(() => {
        if (!control.signal.aborted) blocks.endColours();
      });
    return () => {
      control.abort();
      blocks.dropColours();
    };
  }, [blocks, language, scheme]);
}
