import { afterEach, describe, expect, it, vi } from "vitest";
import { DURATION_POLL_MS, durationLine, followPlace, formatDuration } from "./media";

describe("formatDuration", () => {
  it.each([
    [0, "0:00"],
    [59.9, "0:59"],
    [65.07, "1:05"],
    [3600, "1:00:00"],
    [3724.99, "1:02:04"],
    [3725, "1:02:05"],
    [36000, "10:00:00"],
  ])("%d s is %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });

  it("gives no line for an unknown or endless duration", () => {
    expect([NaN, Infinity, null].map(durationLine)).toEqual([null, null, null]);
  });
});

class FakeMedia extends EventTarget {
  currentTime = 0;
  paused = true;
  constructor(public duration: number) {
    super();
  }
  fire(name: string, changes: Partial<Pick<FakeMedia, "currentTime" | "paused" | "duration">> = {}) {
    Object.assign(this, changes);
    this.dispatchEvent(new Event(name));
  }
}

function follow(saved: number, duration: number) {
  const media = new FakeMedia(duration);
  const place = { value: saved };
  const durations: number[] = [];
  const save = vi.fn((time: number) => (place.value = time));
  const detach = followPlace(media, { saved: () => place.value, save, onDuration: (d) => durations.push(d) });
  return { media, place, save, durations, detach };
}

describe("followPlace", () => {
  it("restores the saved place without saving where the restore lands", () => {
    const { media, place, save } = follow(42, 65);
    media.fire("loadedmetadata");
    expect(media.currentTime).toBe(42);
    media.fire("seeked", { currentTime: 36.99 });
    expect(save).not.toHaveBeenCalled();
    expect(place.value).toBe(42);
  });

  it.each([
    [70, "beyond the duration"],
    [0, "at the start"],
  ])("does not seek to a saved place %d (%s)", (saved) => {
    const { media } = follow(saved, 65);
    media.fire("loadedmetadata");
    expect(media.currentTime).toBe(0);
  });

  it("saves after a seek of the user's, on pause, and every 2 s of playback", () => {
    const { media, place } = follow(42, 65);
    media.fire("loadedmetadata");
    media.fire("seeked");
    media.fire("seeking", { currentTime: 10 });
    media.fire("seeked");
    expect(place.value).toBe(10);
    media.fire("timeupdate", { paused: false, currentTime: 11.5 });
    expect(place.value).toBe(10);
    media.fire("timeupdate", { currentTime: 12.5 });
    expect(place.value).toBe(12.5);
    media.fire("pause", { paused: true, currentTime: 13 });
    expect(place.value).toBe(13);
  });

  it("follows a duration that changes after the metadata, and nothing after detaching", () => {
    const { media, durations, detach, save } = follow(0, 0.44);
    media.fire("loadedmetadata");
    media.fire("durationchange", { duration: 5 });
    expect(durations.map(durationLine)).toEqual(["0:00", "0:05"]);
    detach();
    media.fire("pause", { currentTime: 3 });
    expect(save).not.toHaveBeenCalled();
  });

  describe("a duration the engine learns late", () => {
    afterEach(() => vi.useRealTimers());

    it.each([
      ["an event that follows it", (media: FakeMedia) => media.fire("progress")],
      ["the next poll, without any event", () => vi.advanceTimersByTime(DURATION_POLL_MS)],
    ])("is read at %s, and the saved place restored then", (_, after) => {
      vi.useFakeTimers();
      const { media, durations, save } = follow(8, NaN);
      media.fire("loadedmetadata");
      expect(media.currentTime).toBe(0);
      media.duration = 12;
      after(media);
      expect(durations.map(durationLine)).toEqual([null, "0:12"]);
      expect(media.currentTime).toBe(8);
      media.fire("seeked", { currentTime: 7.9 });
      expect(save).not.toHaveBeenCalled();
    });

    it("is not read before the metadata, nor after detaching", () => {
      vi.useFakeTimers();
      const { media, durations, detach } = follow(8, 12);
      vi.advanceTimersByTime(DURATION_POLL_MS);
      expect(durations).toEqual([]);
      media.fire("loadedmetadata");
      detach();
      media.duration = 20;
      vi.advanceTimersByTime(3 * DURATION_POLL_MS);
      expect(durations).toEqual([12]);
    });
  });
});
