// The default-apps sheet's words and the small rules that pick them.
import type { Answer } from "../ground/bridge";

export type DefaultAppsState = Answer<"file_types">;
export type FileTypeGroup = DefaultAppsState["groups"][number];
export type DefaultAppsOutcome = Answer<"make_default">;

/** The kinds ticked in the welcome mode, in this order. */
export const suggestedKinds: readonly { name: string; exts: readonly string[] }[] = [
  { name: "Markdown", exts: ["md", "markdown"] },
  { name: "Plain text", exts: ["txt"] },
  { name: "Pictures", exts: ["png", "jpg", "jpeg", "webp"] },
  { name: "eBooks", exts: ["epub"] },
  { name: "Comics", exts: ["cbz"] },
];

export const searchAbove = 20;
export const collapsedChips = 12;

export const dotList = (exts: readonly string[]) => exts.map((e) => "." + e).join(", ");

export const unitCount = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

/** A search query as the chips match it: trimmed, lower case, one leading "." dropped. */
export const searchKey = (query: string) => query.trim().toLowerCase().replace(/^\./, "");

/** The note after an apply. */
export function outcomeText(o: DefaultAppsOutcome, welcome: boolean, fileManager: string): string {
  const parts: string[] = [];
  if (o.done.length > 0) {
    parts.push(`Kelvara now opens ${dotList(o.done)}.`);
    if (welcome)
      parts.push(
        `Try it: double-click a .${o.done[0]} file in ${fileManager}. You can change this any time from the Settings menu.`,
      );
  }
  if (o.kept.length > 0) {
    const kept = `${dotList(o.kept)} stayed with ${o.kept.length === 1 ? "its" : "their"} app.`;
    parts.push(o.reason === null ? kept : `${kept} ${o.reason}`);
  }
  return parts.join(" ");
}

/** The footer's count. */
export function countText(picked: number, ours: number): string {
  if (picked > 0) return `${unitCount(picked, "type")} selected`;
  if (ours > 0) return `${unitCount(ours, "type")} open in Kelvara`;
  return "No types selected";
}

/** A group row's summary: "N types", "All N" or "c of N". */
export function groupSummary(covered: number, total: number): string {
  if (covered === 0) return `${total} types`;
  if (covered === total) return `All ${total}`;
  return `${covered} of ${total}`;
}
