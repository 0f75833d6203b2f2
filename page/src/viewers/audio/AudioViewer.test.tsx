import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { StatsSinkContext } from "../host";
import type { DocumentInfo } from "../types";
import AudioViewer from "./AudioViewer";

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

describe("AudioViewer", () => {
  it("shows the sound's kind and length, and its failure", () => {
    let lines: string[] = [];
    const view = render(
      <StatsSinkContext.Provider value={(_, l) => (lines = l)}>
        <AudioViewer doc={docOf("song.final.mp3")} zoom={1} onOpenPath={() => {}} />
      </StatsSinkContext.Provider>,
    );
    const audio = view.container.querySelector("audio")!;
    expect(audio.crossOrigin).toBeNull();
    metadata(audio, { duration: 65.07 });
    expect(view.container.querySelector(".audio-title")?.textContent).toBe("song.final");
    expect(view.container.querySelector(".audio-kind")?.textContent).toBe("MP3 · 1:05");
    expect(lines).toEqual(["1:05"]);
    fireEvent.error(audio);
    expect(view.getByRole("alert")).toHaveTextContent(
      "This sound could not be played. MP3 files may use a format this system can't play.",
    );
  });
});
