import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { StatsSinkContext } from "../host";
import type { DocumentInfo } from "../types";
import VideoViewer from "./VideoViewer";

const docOf = (name: string): DocumentInfo => ({
  path: `/m/${name}`,
  name,
  ext: name.split(".").pop()!,
  size: 10,
  modified: 3,
  isText: false,
});

function metadata(media: HTMLMediaElement, values: Record<string, number>) {
  for (const [key, value] of Object.entries(values)) Object.defineProperty(media, key, { value, configurable: true });
  fireEvent.loadedMetadata(media);
}

describe("VideoViewer", () => {
  it("shows the video's length and size, and keeps the own size of a video without a picture", () => {
    let lines: string[] = [];
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(800);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
    const ui = (name: string) => (
      <StatsSinkContext.Provider value={(_, l) => (lines = l)}>
        <VideoViewer key={name} doc={docOf(name)} zoom={1} onOpenPath={() => {}} />
      </StatsSinkContext.Provider>
    );
    const view = render(ui("clip.mp4"));
    let video = view.container.querySelector("video")!;
    expect(video.hidden).toBe(true);
    metadata(video, { duration: 5, videoWidth: 320, videoHeight: 180 });
    expect(video.hidden).toBe(false);
    expect(lines).toEqual(["0:05", "320 × 180"]);
    expect([video.style.width, video.style.height]).toEqual(["320px", "180px"]);

    view.rerender(ui("voice.webm"));
    video = view.container.querySelector("video")!;
    metadata(video, { duration: 5, videoWidth: 0, videoHeight: 0 });
    expect(lines).toEqual(["0:05"]);
    expect(video.getAttribute("style")).toBeNull();
    vi.restoreAllMocks();
  });
});
