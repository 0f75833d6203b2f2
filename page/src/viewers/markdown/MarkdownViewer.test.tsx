import { fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../types";

const fake = installFakeShell("main");
const { default: MarkdownViewer } = await import("./MarkdownViewer");
const { ToolbarSlotContext } = await import("../host");

class QuietWorker {
  onmessage = null;
  onerror = null;
  postMessage() {}
  terminate() {}
}

beforeEach(() => vi.stubGlobal("Worker", QuietWorker));
afterEach(() => {
  vi.unstubAllGlobals();
  fake.reset();
});

const doc: DocumentInfo = { path: "/n/readme.md", name: "readme.md", ext: "md", size: 9, modified: 1, isText: true };
const text = "---\ntitle: Notes\n# not a heading\n---\n# Intro\n\n## Name\n\nBody text.\n";

describe("the Markdown viewer", () => {
  it("folds the front matter, lists the headings and switches to the source", async () => {
    fake.answer("read_text", text);
    const slot = document.createElement("div");
    document.body.append(slot);
    render(
      <ToolbarSlotContext.Provider value={slot}>
        <MarkdownViewer doc={doc} zoom={1} onOpenPath={() => {}} />
      </ToolbarSlotContext.Provider>,
    );
    const summary = await screen.findByText("Front matter");
    expect(summary.closest("details")).not.toHaveAttribute("open");
    const bar = within(slot);
    fireEvent.click(await bar.findByRole("button", { name: "Contents" }));
    const list = screen.getByRole("dialog", { name: "Contents" });
    expect(
      within(list)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["Intro", "Name"]);

    fireEvent.click(bar.getByRole("radio", { name: "Source" }));
    expect(await screen.findByText(/title: Notes/)).toHaveTextContent("# not a heading");
    expect(bar.queryByRole("button", { name: "Contents" })).toBeNull();
    expect(screen.queryByText("Front matter")).toBeNull();
    slot.remove();
  });

  it("marks a picture that failed before its first frame, and one that fails later", async () => {
    fake.answer("read_text", "# Pictures\n\n![early](gone/a.png) and ![late](gone/b.png)\n");
    const pictures = { ...doc, path: "/n/pictures.md", name: "pictures.md" };
    // "early" is settled as failed by the frame after it went in, before any
    // error came; "late" is still loading then. Set before the render, since
    // that frame may pass before the test sees the pictures.
    const proto = HTMLImageElement.prototype;
    const complete = vi.spyOn(proto, "complete", "get").mockImplementation(function (this: HTMLImageElement) {
      return this.alt === "early";
    });
    const width = vi.spyOn(proto, "naturalWidth", "get").mockReturnValue(0);
    onTestFinished(() => {
      complete.mockRestore();
      width.mockRestore();
    });
    render(<MarkdownViewer doc={pictures} zoom={1} onOpenPath={() => {}} />);
    const early = await screen.findByAltText("early");
    const late = screen.getByAltText("late");
    await vi.waitFor(() => expect(early).toHaveClass("failed-picture"), { timeout: 10_000 });
    expect(late).not.toHaveClass("failed-picture");
    late.dispatchEvent(new Event("error"));
    expect(late).toHaveClass("failed-picture");
  });
});
