// Mermaid, loaded on first use. It cleans labels with the dompurify module's
// default instance and adds hooks to it; the page's own cleaning uses an
// instance of its own, so that stays as it was.
import type { Mermaid } from "mermaid";

let loading: Promise<Mermaid> | null = null;
let renders = 0;

function loadMermaid(): Promise<Mermaid> {
  loading ??= import("mermaid").then(
    ({ default: mermaid }) => {
      mermaid.initialize({ startOnLoad: false, securityLevel: "strict", htmlLabels: false, theme: "default" });
      return mermaid;
    },
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

/** The diagram as SVG text; fails with mermaid's message. */
export async function renderMermaid(text: string): Promise<string> {
  const mermaid = await loadMermaid();
  const id = `kelvara-mermaid-${renders++}`;
  try {
    return (await mermaid.render(id, text)).svg;
  } catch (error) {
    // A failed render leaves its scratch element in the page.
    document.getElementById("d" + id)?.remove();
    throw error;
  }
}
