import { useEffect, useState } from "react";
import type { Counts } from "../../workers/counts";

/** Counts words and lines of text off the page thread; undefined until the first reply. */
export function useTextCounts(text: string | undefined | null): Counts | undefined {
  const [counts, setCounts] = useState<Counts>();
  useEffect(() => {
    if (text == null) return;
    const worker = new Worker(new URL("../../workers/count.worker.ts", import.meta.url), {
      type: "module",
    });
    let done = false;
    const end = () => {
      if (done) return;
      done = true;
      worker.terminate();
    };
    worker.onmessage = (event: MessageEvent<Counts>) => {
      if (done) return;
      end();
      setCounts(event.data);
    };
    // The counts of the earlier text stay.
    worker.onerror = end;
    worker.postMessage(text);
    return end;
  }, [text]);
  return counts;
}
