// Shows the running version's release notes once after an update, and on request.
import { useCallback, useEffect, useRef, useState } from "react";
import type { ReleaseNotes } from "../generated/commands";
import { readSetting, settingKeys, settingsExistedAtStart, writeSetting } from "../settings";
import { app, inShell, invoke } from "../ground/bridge";

export interface WhatsNew {
  open: boolean;
  release: ReleaseNotes | null;
  loading: boolean;
  show: () => void;
  close: () => void;
}

export function useWhatsNew(): WhatsNew {
  const seenKey = settingKeys.whatsNewSeen;
  const [open, setOpen] = useState(false);
  const [release, setRelease] = useState<ReleaseNotes | null>(null);
  const [loading, setLoading] = useState(false);
  const version = useRef<string | null>(null);
  const releaseRef = useRef<ReleaseNotes | null>(null);

  useEffect(() => {
    if (!inShell) return;
    let live = true;
    void (async () => {
      try {
        const running = await app.version();
        if (!live) return;
        version.current = running;
        const seen = readSetting(seenKey.name, seenKey.fallback, seenKey.check);
        if (seen === running) return;
        if (seen === null && !settingsExistedAtStart) {
          writeSetting(seenKey.name, running);
          return;
        }
        const notes = await invoke("whats_new", { version: running, latest: false });
        if (!live || notes === null) return;
        releaseRef.current = notes;
        setRelease(notes);
        setOpen(true);
      } catch (e) {
        console.warn(`Release notes: ${String(e)}`);
      }
    })();
    return () => {
      live = false;
    };
  }, [seenKey]);

  const show = useCallback(() => {
    setOpen(true);
    if (releaseRef.current !== null || version.current === null) return;
    setLoading(true);
    invoke("whats_new", { version: version.current, latest: true })
      .then(
        (notes) => {
          releaseRef.current = notes;
          setRelease(notes);
        },
        (e: unknown) => console.warn(`Release notes: ${String(e)}`),
      )
      .finally(() => setLoading(false));
  }, []);

  const close = useCallback(() => {
    setOpen(false);
    if (version.current !== null) writeSetting(seenKey.name, version.current);
  }, [seenKey]);

  return { open, release, loading, show, close };
}
