// The saved session: restored once per mount of the frame, then written on
// every change of the documents, pins or groups. Nothing is written while the
// restore waits for its answers; its merge writes once, always. A path that
// does not answer in time is not opened but stays in the saved session.
import { useEffect, useRef } from "react";
import { readSetting, settingKeys, writeSetting } from "../../settings";
import type { DocumentInfo } from "../../viewers/types";
import { inShell } from "../../ground/bridge";
import type { FrameState } from "../window/documents";
import { focusedPane, showPath } from "../window/panes";
import type { Arrangement } from "../sidebar/groups";
import { heldBack, mergeRestore, missingText, nothingHeld, pathsToStat, RESTORE_LIMIT_MS, sessionOf } from "./restore";

const { session: sessionKey } = settingKeys;

interface SessionHost {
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
  const held = useRef(nothingHeld);

  // The guard, not a cleanup, keeps a StrictMode remount from restoring twice.
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    if (!inShell) {
      merged.current = true;
      return;
    }
    const saved = readSetting(sessionKey.name, sessionKey.fallback, sessionKey.check);
    const late = new Set<string>();
    const asks = pathsToStat(saved).map(
      (path) =>
        new Promise<readonly [string, DocumentInfo] | null>((resolve) => {
          const timer = setTimeout(() => {
            late.add(path);
            resolve(null);
          }, RESTORE_LIMIT_MS);
          const done = (answer: readonly [string, DocumentInfo] | null) => {
            clearTimeout(timer);
            resolve(answer);
          };
          latest.current.stat(path).then(
            (doc) => done([path, doc]),
            () => done(null),
          );
        }),
    );
    void Promise.all(asks).then((results) => {
      const h = latest.current;
      const answers = new Map(results.filter((r) => r !== null));
      held.current = heldBack(saved, late);
      const unanswered = (p: string) => !late.has(p);
      const asked = { ...saved, paths: saved.paths.filter(unanswered), pins: saved.pins.filter(unanswered) };
      const frame = h.frame();
      const current = { documents: frame.documents, ...h.arrangement() };
      const r = mergeRestore(asked, answers, current, focusedPane(frame.panes).path === null);
      h.update((s) => ({ ...s, documents: r.documents, panes: r.show === null ? s.panes : showPath(s.panes, r.show) }));
      h.arrange(() => ({ pins: r.pins, groups: r.groups }));
      if (r.missing > 0) h.banner(missingText(r.missing));
      const record = sessionOf(r, held.current);
      written.current = JSON.stringify(record);
      writeSetting(sessionKey.name, record);
      merged.current = true;
    });
  }, []);

  useEffect(() => {
    if (!merged.current) return;
    const record = sessionOf({ documents, ...arrangement }, held.current);
    const text = JSON.stringify(record);
    if (text === written.current) return;
    written.current = text;
    writeSetting(sessionKey.name, record);
  }, [documents, arrangement]);
}
