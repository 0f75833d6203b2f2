import { useEffect, useState } from "react";
import type { Loaded } from "../host";
import type { SlideDeck } from "./deck";

export type DeckState =
  { state: "loading" } | { state: "ready"; deck: SlideDeck } | { state: "error"; message: string };

export type DeckReader = (bytes: Uint8Array, ext: string) => Promise<SlideDeck>;

/** Reads the OpenDocument reader for odp and the PowerPoint builder for the rest, each loaded on first use. */
export const readDeck: DeckReader = async (bytes, ext) => {
  if (ext === "odp") return (await import("./odp")).readOdp(bytes);
  return (await import("./pptx")).readPptx(bytes);
};

/**
 * The deck of the document's bytes. A deck that arrives after the bytes
 * changed or the viewer went away is closed at once; the deck in hand is
 * closed when the bytes change and on unmount.
 */
export function useSlideDeck(bytes: Loaded<ArrayBuffer>, ext: string, read: DeckReader = readDeck): DeckState {
  const [state, setState] = useState<DeckState>({ state: "loading" });
  const value = bytes.state === "ready" ? bytes.value : null;
  useEffect(() => {
    if (!value) return;
    let live = true;
    let held: SlideDeck | null = null;
    setState({ state: "loading" });
    read(new Uint8Array(value), ext).then(
      (deck) => {
        if (!live) {
          deck.close();
          return;
        }
        held = deck;
        setState({ state: "ready", deck });
      },
      (error: unknown) => {
        if (live) setState({ state: "error", message: error instanceof Error ? error.message : String(error) });
      },
    );
    return () => {
      live = false;
      held?.close();
    };
  }, [value, ext, read]);
  return state;
}
