// The drop zone's shelves of file types, built from the viewer list.
import type { ViewerDescriptor } from "../../viewers/types";

interface ShelfPlan {
  label: string;
  viewers: readonly string[];
  preferred: readonly string[];
}

const shelfPlans: readonly ShelfPlan[] = [
  {
    label: "Documents",
    viewers: ["pdf", "word", "odt", "rtf", "sheet", "slides", "iwork", "ebook", "fb2", "comic"],
    preferred: ["pdf", "docx", "xlsx", "pptx", "epub", "cbz"],
  },
  {
    label: "Pictures and media",
    viewers: ["image", "video", "audio", "model", "font"],
    preferred: ["png", "jpg", "heic", "mp4", "mp3", "ttf"],
  },
  {
    label: "Text and code",
    viewers: ["markdown", "text", "code", "notebook", "data", "diagram"],
    preferred: ["md", "txt", "json", "py", "ipynb", "sqlite"],
  },
  { label: "Archives, email and more", viewers: ["archive", "email"], preferred: ["zip", "tar", "eml"] },
];

interface Shelf {
  label: string;
  /** The preferred stickers present, in preferred order. */
  shown: string[];
  /** The other extensions, in character-code order. */
  rest: string[];
}

/** Each extension goes to its first claimant; the last shelf takes viewers no shelf names. */
export function extensionMap(viewers: readonly ViewerDescriptor[]): Map<string, string> {
  const map = new Map<string, string>();
  for (const v of viewers) for (const ext of v.extensions) if (!map.has(ext)) map.set(ext, v.id);
  return map;
}

export function buildShelves(map: ReadonlyMap<string, string>, plans = shelfPlans): Shelf[] {
  const named = new Set(plans.flatMap((s) => s.viewers));
  return plans.map((plan, t) => {
    const last = t === plans.length - 1;
    const all = [...map].filter(([, id]) => plan.viewers.includes(id) || (last && !named.has(id))).map(([ext]) => ext);
    const shown = plan.preferred.filter((ext) => all.includes(ext));
    const rest = all.filter((ext) => !shown.includes(ext)).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    return { label: plan.label, shown, rest };
  });
}

/** The colour class number of sticker i on shelf t. */
export const stickerColour = (i: number, t: number) => (i + t) % 5;
