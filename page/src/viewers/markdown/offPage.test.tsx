import { act, fireEvent, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocumentInfo } from "../types";
import { MarkdownPage } from "./MarkdownPage";
import { OFF_PAGE_FROM } from "./offPage";
import { TOO_DEEP } from "../host/markdown/nesting";
import { MarkdownRefused, partsBounded } from "../host/markdown/parse";
import { renderMarkdown } from "../host/markdown/render";

// A worker that parses as the real one does, or one that fails to run.
const posted: unknown[] = [];
// The ids the stand-in worker has answered.
const answered: number[] = [];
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
        answered.push(data.id);
        try {
          this.onmessage?.({ data: { id: data.id, parts: partsBounded(data.text) } } as MessageEvent);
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
  answered.length = 0;
});

const doc: DocumentInfo = { path: "/n/long.md", name: "long.md", ext: "md", size: 1, modified: 1, isText: true };
const section = (i: number) =>
  `## Part ${i}\n\nSome *text* with a [link](other.md) and ![a](img/${i}.png).\n\n- [ ] task\n\n`;
const sections = Array.from({ length: Math.ceil(OFF_PAGE_FROM / 80) }, (_, i) => section(i)).join("");
const text = `# Intro\n\n[end](#part-1-1)\n\n${sections}## Part 1\n`;
// The opening's reference is defined at the end, so the whole reads it otherwise.
const lateReference = `# Intro\n\n[end][late]\n\n${sections}## Part 1\n\n[late]: #part-1-1\n`;

describe("a long document", () => {
  // Rendering 50,000 characters in the test DOM takes long on a busy machine.
  it.each([
    ["answers", text],
    ["fails", text],
    ["answers, a reference defined late", lateReference],
  ] as const)(
    "renders as on the page when the worker %s, the opening at once",
    { timeout: 90_000 },
    async (outcome, text) => {
      vi.stubGlobal("Worker", workerThat(outcome === "fails" ? "fails" : "answers"));
      vi.spyOn(console, "warn").mockImplementation(() => {});
      const view = render(<MarkdownPage text={text} doc={doc} onOpenPath={() => {}} onOutline={() => {}} />);
      expect(posted).toHaveLength(1);
      // The opening shows before the worker answers; the rest follows part by part.
      const body = view.container.querySelector(".markdown-body")!;
      expect(body.querySelector("h1")).toBeTruthy();
      expect(body.querySelector("#part-1-1")).toBeNull();
      await waitFor(() => expect(body.querySelector("#part-1-1")).toBeTruthy(), { timeout: 30_000 });
      const onPage = document.createElement("div");
      onPage.append(renderMarkdown(text, "/n"));
      expect(body.innerHTML).toBe(onPage.innerHTML);
      expect(body.querySelectorAll("h2")[1].id).toBe("part-1");
      expect(body.querySelector("h2:last-of-type")!.id).toBe("part-1-1");
      expect(body.querySelector("a")!.getAttribute("href")).toBe("#part-1-1");
    },
  );

  it("says it is loading until the worker answers for a text without an opening", async () => {
    vi.stubGlobal("Worker", workerThat("answers"));
    const plain = "Some words in a paragraph.\n\n".repeat(OFF_PAGE_FROM / 20);
    const view = render(<MarkdownPage text={plain} doc={doc} onOpenPath={() => {}} onOutline={() => {}} />);
    expect(view.container.querySelector(".viewer-message")?.textContent).toBe("Loading");
    await waitFor(() => expect(view.container.querySelector(".markdown-body p")).toBeTruthy());
  });

  it("puts a document changed while shown in whole, so the reader keeps the place", { timeout: 90_000 }, async () => {
    vi.stubGlobal("Worker", workerThat("answers"));
    const page = (text: string) => <MarkdownPage text={text} doc={doc} onOpenPath={() => {}} onOutline={() => {}} />;
    const view = render(page(text));
    const body = view.container.querySelector(".markdown-body")!;
    await waitFor(() => expect(body.querySelector("#part-1-1")).toBeTruthy(), { timeout: 30_000 });
    view.rerender(page(`# Changed\n\n${text}`));
    await waitFor(() => expect(body.querySelector("#changed")).toBeTruthy(), { timeout: 30_000 });
    expect(body.querySelector("#part-1-1")).toBeTruthy();
    expect(body.querySelector("#intro")).toBeTruthy();
  });

  it("puts every part in when a link leads to a heading still to come", { timeout: 90_000 }, async () => {
    vi.stubGlobal("Worker", workerThat("answers"));
    // No frames: on a busy machine the rest would otherwise go in before the click.
    vi.stubGlobal("requestAnimationFrame", () => 0);
    vi.stubGlobal("cancelAnimationFrame", () => {});
    const view = render(<MarkdownPage text={text} doc={doc} onOpenPath={() => {}} onOutline={() => {}} />);
    const link = await view.findByRole("link", { name: "end" }, { timeout: 30_000 });
    // The whole is parsed, and its rest waits for frames that never come.
    await waitFor(() => expect(answered).toHaveLength(1), { timeout: 30_000 });
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    const body = view.container.querySelector(".markdown-body")!;
    expect(body.querySelector("#part-1-1")).toBeNull();
    fireEvent.click(link);
    expect(body.querySelector("#part-1-1")).toBeTruthy();
  });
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
