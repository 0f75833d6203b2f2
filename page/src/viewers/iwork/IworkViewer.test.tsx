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

afterEach(() => vi.restoreAllMocks());

describe("IworkViewer", () => {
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
