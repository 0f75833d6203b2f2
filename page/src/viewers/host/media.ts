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

const OGG = new Set(["ogg", "oga", "ogv", "opus"]);

/**
 * How much of the file the element loads ahead. Only from a downloaded copy
 * does the engine find an Ogg stream's length and seek in it: streamed, its
 * demuxer loses its look at the last page when the whole file arrives at
 * once, and the length reads 0 or that of the first pages.
 */
export function mediaPreload(ext: string): "auto" | "metadata" {
  return OGG.has(ext) ? "auto" : "metadata";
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

/** How often the duration is read again: some engines learn it late and say nothing. */
export const DURATION_POLL_MS = 1000;

/**
 * Restores the saved place once the metadata and a finite duration are in,
 * and saves the place on pause, after a seek of the user's, and every 2 s of
 * playback. The restore's own seek saves nothing: some formats land before
 * the target, and saving that would move the place back on every return.
 * The duration is read again at every event that may follow a late one, and
 * every second, since the engine does not always announce it. Returns the
 * detach.
 */
export function followPlace(media: MediaLike, memory: PlaceMemory): () => void {
  let restoring = false;
  let metadata = false;
  let restored = false;
  let known: number | undefined;
  const restore = () => {
    if (restored || !metadata || !Number.isFinite(media.duration)) return;
    restored = true;
    const saved = memory.saved();
    if (saved > 0 && saved < media.duration) {
      restoring = true;
      media.currentTime = saved;
    }
  };
  const readDuration = () => {
    const duration = media.duration;
    if (metadata) restore();
    if (!metadata || Object.is(duration, known)) return;
    known = duration;
    memory.onDuration?.(duration);
  };
  const listeners: Record<string, () => void> = {
    loadedmetadata: () => {
      metadata = true;
      restore();
      readDuration();
      memory.onMetadata?.();
    },
    durationchange: readDuration,
    loadeddata: readDuration,
    progress: readDuration,
    canplay: readDuration,
    seeked: () => {
      readDuration();
      if (restoring) restoring = false;
      else memory.save(media.currentTime);
    },
    pause: () => memory.save(media.currentTime),
    timeupdate: () => {
      readDuration();
      if (!media.paused && !restoring && Math.abs(media.currentTime - memory.saved()) > 2)
        memory.save(media.currentTime);
    },
  };
  for (const [name, listener] of Object.entries(listeners)) media.addEventListener(name, listener);
  const poll = setInterval(readDuration, DURATION_POLL_MS);
  return () => {
    clearInterval(poll);
    for (const [name, listener] of Object.entries(listeners)) media.removeEventListener(name, listener);
  };
}
