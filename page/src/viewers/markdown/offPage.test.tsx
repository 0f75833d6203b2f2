import { render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocumentInfo } from "../types";
import { MarkdownPage } from "./MarkdownPage";
import { OFF_PAGE_FROM } from "./offPage";
import { parseMarkdown } from "./parse";
import { renderMarkdown } from "./render";

// A worker that parses as the real one does, or one that fails to run.
const posted: unknown[] = [];
function workerThat(outcome: "answers" | "fails") {
  return class {
    onmessage: ((event: MessageEvent) => void) | null = null;
    onerror: ((event: Event) => void) | null = null;
    postMessage(data: { id: number; text: string }) {
      posted.push(data);
      setTimeout(() => {
        if (outcome === "answers") this.onmessage?.({ data: { id: data.id, html: parseMarkdown(data.text) } } as MessageEvent);
        else this.onerror?.(new Event("error"));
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
const section = (i: number) => `## Part ${i}\n\nSome *text* with a [link](other.md) and ![a](img/${i}.png).\n\n- [ ] task\n\n`;
const text = `# Intro\n\n${Array.from({ length: Math.ceil(OFF_PAGE_FROM / 80) }, (_, i) => section(i)).join("")}## Part 1\n`;

describe("a long document", () => {
  it.each(["answers", "fails"] as const)("renders as on the page when the worker %s", async (outcome) => {
    vi.stubGlobal("Worker", workerThat(outcome));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const view = render(<MarkdownPage text={text} doc={doc} onOpenPath={() => {}} onOutline={() => {}} />);
    const body = view.container.querySelector(".markdown-body")!;
    expect(posted).toHaveLength(1);
    await waitFor(() => expect(body.querySelector("h1")).not.toBeNull());
    expect(body.innerHTML).toBe(renderMarkdown(text, "/n"));
    expect(body.querySelectorAll("h2")[1].id).toBe("part-1");
    expect(body.querySelector("h2:last-of-type")!.id).toBe("part-1-1");
  });
});
