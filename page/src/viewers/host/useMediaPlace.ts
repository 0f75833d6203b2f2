import { useLayoutEffect, useRef, useState } from "react";
import type { DocumentInfo } from "../types";
import { useViewState } from "../viewState";
import { followPlace } from "./media";

interface Known {
  src: string;
  duration: number | null;
  ready: boolean;
}

/**
 * Follows the playing place of the media element behind `ref` in the
 * document's view state ("time"), for the element of the current source.
 * Answers its duration and whether its metadata is in.
 */
export function useMediaPlace<T extends HTMLMediaElement>(doc: Pick<DocumentInfo, "path">, src: string) {
  const ref = useRef<T>(null);
  const [time, setTime] = useViewState(doc, "time", 0);
  const saved = useRef(time);
  saved.current = time;
  const save = useRef(setTime);
  save.current = setTime;
  const [known, setKnown] = useState<Known>({ src, duration: null, ready: false });

  // Attached and detached in the commit, so a pause the engine fires after
  // the element left the page saves nothing for a closed document.
  useLayoutEffect(() => {
    const media = ref.current;
    if (!media) return;
    return followPlace(media, {
      saved: () => saved.current,
      save: (value) => {
        saved.current = value;
        save.current(value);
      },
      onDuration: (duration) => setKnown((k) => ({ src, duration, ready: k.src === src && k.ready })),
      onMetadata: () => setKnown((k) => ({ src, duration: k.src === src ? k.duration : null, ready: true })),
    });
  }, [src]);

  const current = known.src === src ? known : { duration: null, ready: false };
  return { ref, duration: current.duration, ready: current.ready };
}
