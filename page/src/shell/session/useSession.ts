// The saved session: restored once per mount of the frame, then written on
// every change of the documents, pins or groups. Nothing is written while the
// restore waits for its answers; its merge writes once, always.
import { useEffect, useRef } from "react";
import { readSetting, settingKeys, writeSetting } from "../../settings";
import type { DocumentInfo } from "../../viewers/types";
import { inShell } from "../bridge";
import type { FrameState } from "../frame/documents";
import { focusedPane, showPath } from "../frame/panes";
import type { Arrangement } from "../sidebar/groups";
import { mergeRestore, missingText, pathsToStat, sessionOf } from "./restore";

const { session: sessionKey } = settingKeys;

export interface SessionHost {
  stat(path: string): Promise<DocumentInfo>;
  /** The latest frame state and arrangement, read when the answers arrive. */
  frame(): FrameState;
  update(change: (state: FrameState) => FrameState): void;
  arrangement(): Arrangement;
  arrange(change: (a: Arrangement) => Arrangement): void;
  banner(text: string): void;
}

export function useSession(host: SessionHost, documents: readonly DocumentInfo[], arrangement: Arrangement): void {
  const latest = useRef(host);
  latest.current = host;
  const started = useRef(false);
  const merged = useRef(false);
  const written = useRef<string | null>(null);

  // The guard, not a cleanup, keeps a StrictMode remount from restoring twice.
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    if (!inShell) {
      merged.current = true;
      return;
    }
    const saved = readSetting(sessionKey.name, sessionKey.fallback, sessionKey.check);
    const asks = pathsToStat(saved).map((path) =>
      latest.current.stat(path).then(
        (doc) => [path, doc] as const,
        () => null,
      ),
    );
    void Promise.all(asks).then((results) => {
      const h = latest.current;
      const answers = new Map(results.filter((r) => r !== null));
      const frame = h.frame();
      const current = { documents: frame.documents, ...h.arrangement() };
      const r = mergeRestore(saved, answers, current, focusedPane(frame.panes).path === null);
      h.update((s) => ({ ...s, documents: r.documents, panes: r.show === null ? s.panes : showPath(s.panes, r.show) }));
      h.arrange(() => ({ pins: r.pins, groups: r.groups }));
      if (r.missing > 0) h.banner(missingText(r.missing));
      const record = sessionOf(r);
      written.current = JSON.stringify(record);
      writeSetting(sessionKey.name, record);
      merged.current = true;
    });
  }, []);

  useEffect(() => {
    if (!merged.current) return;
    const record = sessionOf({ documents, ...arrangement });
    const text = JSON.stringify(record);
    if (text === written.current) return;
    written.current = text;
    writeSetting(sessionKey.name, record);
  }, [documents, arrangement]);
}
