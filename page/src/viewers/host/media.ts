// What the audio and video viewers share: durations as text, and the
// remembered playing place.

/** "1:05", "1:02:05"; minutes and seconds after the first field padded to two digits. */
export function formatDuration(seconds: number): string {
  const s = Math.floor(seconds % 60);
  const m = Math.floor(seconds / 60) % 60;
  const h = Math.floor(seconds / 3600);
  const pad = (n: number) => String(n).padStart(2, "0");
  return h !== 0 ? `${h}:${pad(m)}:${pad(s)}` : `${m}:${pad(s)}`;
}

/** The duration's status line, or null when it is unknown or not finite. */
export function durationLine(seconds: number | null | undefined): string | null {
  return seconds != null && Number.isFinite(seconds) ? formatDuration(seconds) : null;
}

/** The part of a media element the place memory uses. */
export type MediaLike = EventTarget & { currentTime: number; readonly duration: number; readonly paused: boolean };

export interface PlaceMemory {
  saved(): number;
  save(time: number): void;
  /** Told the duration at the metadata and at every change of it. */
  onDuration?(duration: number): void;
  /** Told once the metadata has loaded, after the restore seek is asked for. */
  onMetadata?(): void;
}

/**
 * Restores the saved place once the metadata is in, and saves the place on
 * pause, after a seek of the user's, and every 2 s of playback. The restore's
 * own seek saves nothing: some formats land before the target, and saving
 * that would move the place back on every return. Returns the detach.
 */
export function followPlace(media: MediaLike, memory: PlaceMemory): () => void {
  let restoring = false;
  const listeners: Record<string, () => void> = {
    loadedmetadata: () => {
      const saved = memory.saved();
      if (saved > 0 && saved < media.duration) {
        restoring = true;
        media.currentTime = saved;
      }
      memory.onDuration?.(media.duration);
      memory.onMetadata?.();
    },
    durationchange: () => memory.onDuration?.(media.duration),
    seeked: () => {
      if (restoring) restoring = false;
      else memory.save(media.currentTime);
    },
    pause: () => memory.save(media.currentTime),
    timeupdate: () => {
      if (!media.paused && !restoring && Math.abs(media.currentTime - memory.saved()) > 2)
        memory.save(media.currentTime);
    },
  };
  for (const [name, listener] of Object.entries(listeners)) media.addEventListener(name, listener);
  return () => {
    for (const [name, listener] of Object.entries(listeners)) media.removeEventListener(name, listener);
  };
}
