import { render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocumentInfo } from "../types";
import { MarkdownPage } from "./MarkdownPage";
import { OFF_PAGE_FROM } from "./offPage";
import { TOO_DEEP } from "../host/markdown/nesting";
import { MarkdownRefused, parseBounded } from "../host/markdown/parse";
import { renderMarkdown } from "../host/markdown/render";

// A worker that parses as the real one does, or one that fails to run.
const posted: unknown[] = [];
function workerThat(outcome: "answers" | "fails") {
  return class {
    onmessage: ((event: MessageEvent) => void) | null = null;
    onerror: ((event: Event) => void) | null = null;
    postMessage(data: { id: number; text: string }) {
      posted.push(data);
      setTimeout(() => {
        if (outcome === "fails") {
          this.onerror?.(new Event("error"));
          return;
        }
        try {
          this.onmessage?.({ data: { id: data.id, html: parseBounded(data.text) } } as MessageEvent);
        } catch (error) {
          this.onmessage?.({ data: { id: data.id, refused: (error as MarkdownRefused).message } } as MessageEvent);
        }
      }, 0);
    }
    terminate() {}
  };
}

afterEach(() => {
  vi.unstubAllGlobals();
  posted.length = 0;
});

const doc: DocumentInfo = { path: "/n/long.md", name: "long.md", ext: "md", size: 1, modified: 1, isText: true };
const section = (i: number) =>
  `## Part ${i}\n\nSome *text* with a [link](other.md) and ![a](img/${i}.png).\n\n- [ ] task\n\n`;
const text = `# Intro\n\n${Array.from({ length: Math.ceil(OFF_PAGE_FROM / 80) }, (_, i) => section(i)).join("")}## Part 1\n`;

describe("a long document", () => {
  // Rendering 50,000 characters in the test DOM takes long on a busy machine.
  it.each(["answers", "fails"] as const)(
    "renders as on the page when the worker %s",
    { timeout: 90_000 },
    async (outcome) => {
      vi.stubGlobal("Worker", workerThat(outcome));
      vi.spyOn(console, "warn").mockImplementation(() => {});
      const view = render(<MarkdownPage text={text} doc={doc} onOpenPath={() => {}} onOutline={() => {}} />);
      expect(posted).toHaveLength(1);
      // Until the first render the pane says it is loading, not blank.
      expect(view.container.querySelector(".viewer-message")?.textContent).toBe("Loading");
      const body = await waitFor(() => {
        const found = view.container.querySelector(".markdown-body");
        expect(found?.querySelector("h1")).toBeTruthy();
        return found!;
      });
      const onPage = document.createElement("div");
      onPage.append(renderMarkdown(text, "/n"));
      expect(body.innerHTML).toBe(onPage.innerHTML);
      expect(body.querySelectorAll("h2")[1].id).toBe("part-1");
      expect(body.querySelector("h2:last-of-type")!.id).toBe("part-1-1");
    },
  );
});

describe("a document nested too deeply", () => {
  it.each([
    ["on the page", "> ".repeat(2_000) + "a"],
    ["in the worker", "> ".repeat(30_000) + "a"],
  ])("shows the viewer's own sentence %s", async (_, deep) => {
    vi.stubGlobal("Worker", workerThat("answers"));
    const view = render(<MarkdownPage text={deep} doc={doc} onOpenPath={() => {}} onOutline={() => {}} />);
    const alert = await view.findByRole("alert");
    expect(alert).toHaveTextContent(TOO_DEEP);
    expect(view.container.querySelector(".markdown-body")).toBeNull();
    expect(posted).toHaveLength(deep.length > OFF_PAGE_FROM ? 1 : 0);
  });
});
