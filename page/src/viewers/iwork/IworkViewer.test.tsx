import { render, waitFor } from "@testing-library/react";
import { zipSync } from "fflate";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocumentInfo } from "../types";
import IworkViewer from "./IworkViewer";

const docOf = (modified: number): DocumentInfo => ({
  path: "/d/talk.key",
  name: "talk.key",
  ext: "key",
  size: 1,
  modified,
  isText: false,
});

const invoke = vi.hoisted(() => vi.fn((cmd: string, _args?: unknown) => Promise.resolve(`text from ${cmd}`)));
vi.mock("../../ground/bridge", async (original) => ({
  ...(await original<typeof import("../../ground/bridge")>()),
  invoke,
}));

afterEach(() => vi.restoreAllMocks());

describe("IworkViewer", () => {
  it("shows a document the shell judged to be text as its text", async () => {
    const view = render(<IworkViewer doc={{ ...docOf(1), isText: true }} zoom={1} onOpenPath={() => {}} />);
    await waitFor(() =>
      expect(view.container.querySelector("pre.iwork-text")).toHaveTextContent("text from read_text"),
    );
    expect(invoke).toHaveBeenCalledWith("read_text", { path: "/d/talk.key" });
  });

  it("releases the picture's address when the file changes and when it goes away", async () => {
    vi.stubGlobal("fetch", () => Promise.resolve(new Response(zipSync({ "preview.jpg": new Uint8Array([1, 2]) }))));
    let n = 0;
    vi.spyOn(URL, "createObjectURL").mockImplementation(() => `blob:preview${n++}`);
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
    const view = render(<IworkViewer doc={docOf(1)} zoom={1} onOpenPath={() => {}} />);
    const picture = () => view.container.querySelector("img.iwork-picture")?.getAttribute("src");
    await waitFor(() => expect(picture()).toBe("blob:preview0"));
    expect(view.getByText(/This is the preview picture Keynote keeps inside the file/)).toBeInTheDocument();

    view.rerender(<IworkViewer doc={docOf(2)} zoom={1} onOpenPath={() => {}} />);
    await waitFor(() => expect(picture()).toBe("blob:preview1"));
    expect(revoke.mock.calls).toEqual([["blob:preview0"]]);
    view.unmount();
    expect(revoke.mock.calls).toEqual([["blob:preview0"], ["blob:preview1"]]);
    vi.unstubAllGlobals();
  });
});
