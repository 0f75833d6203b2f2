// What the drop zone says while files are dragged over the window.
import { fileName } from "./fileName";

/** The lower-cased text after the last full stop when it stands after the first character. */
export function dragExtension(path: string): string | null {
  const name = fileName(path);
  const dot = name.lastIndexOf(".");
  if (dot <= 0) return null;
  const ext = name.slice(dot + 1).toLowerCase();
  // "notes." and ".." count as having none: they may be plain text.
  return ext === "" ? null : ext;
}

interface DragFeedback {
  state: "active" | "nope";
  heading: string;
  text: string;
  /** The extensions nothing claims, in order of first appearance. */
  unknown: string[];
}

function joinOr(items: readonly string[]): string {
  if (items.length <= 1) return items.join("");
  return items.slice(0, -1).join(", ") + " or " + items[items.length - 1];
}

export function dragFeedback(paths: readonly string[], known: (ext: string) => boolean): DragFeedback {
  const exts = paths.map(dragExtension);
  const unknown = [...new Set(exts.filter((e): e is string => e !== null && !known(e)))];
  const openable = exts.filter((e) => e === null || !unknown.includes(e)).length;
  const sentence = `Kelvara can't read ${joinOr(unknown.map((e) => "." + e))} files yet, unless they are plain text.`;
  if (openable === 0) {
    return {
      state: "nope",
      heading: `Hmm, ${unknown.length > 1 ? "those are" : "that one's"} new to us`,
      text: sentence + " Let go to try.",
      unknown,
    };
  }
  const one = paths.length === 1;
  const opens = (one ? "It opens" : "They open") + " right here, on this computer.";
  return {
    state: "active",
    heading: one ? "Let go to open it" : `Let go to open ${paths.length} files`,
    text: unknown.length > 0 ? opens + " " + sentence : opens,
    unknown,
  };
}
