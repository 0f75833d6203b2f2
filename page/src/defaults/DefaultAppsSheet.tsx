// The side sheet in which the user picks the file types that open here on a
// double-click: the welcome offer with a few kinds ticked, or the full list.
import { useCallback, useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { ArrowRight, ChevronDown, FileText } from "lucide-react";
import { invoke } from "../ground/bridge";
import { Busy, Icon, IconButton } from "../ground/kit";
import { DEFAULTS_CHANGED, fileManagerName } from "../frame/window/names";
import { FileTypeGroupRow } from "./FileTypeGroupRow";
import { countText, dotList, outcomeText, suggestedKinds, type DefaultAppsState } from "./texts";
import "./sideSheet.css";
import "./defaults.css";

export interface DefaultAppsSheetProps {
  welcome?: boolean;
  onClose: () => void;
}

interface Note {
  text: string;
  ok: boolean;
}

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function DefaultAppsSheet({ welcome = false, onClose }: DefaultAppsSheetProps) {
  const [answer, setAnswer] = useState<DefaultAppsState | null>(null);
  const [showOthers, setShowOthers] = useState(!welcome);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [picked, setPicked] = useState<ReadonlySet<string>>(() => new Set());
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<Note | null>(null);
  const preselected = useRef(false);
  const busyRef = useRef(false);
  // Refreshes overlap; an answer older than one already shown is dropped.
  const asked = useRef(0);
  const shown = useRef(0);

  const refresh = useCallback(() => {
    const seq = ++asked.current;
    invoke("file_types").then(
      (state) => {
        if (seq < shown.current) return;
        shown.current = seq;
        setAnswer(state);
        const ours = new Set(state.groups.flatMap((g) => g.types.filter((t) => t.ours).map((t) => t.ext)));
        if (welcome && !preselected.current && state.how === "pick") {
          preselected.current = true;
          const present = new Set(state.groups.flatMap((g) => g.types.map((t) => t.ext)));
          setPicked(new Set(suggestedKinds.flatMap((k) => k.exts).filter((e) => present.has(e))));
        } else if (!welcome) {
          setPicked((old) => ([...old].some((e) => ours.has(e)) ? new Set([...old].filter((e) => !ours.has(e))) : old));
        }
      },
      (e: unknown) => setLoadError(message(e)),
    );
  }, [welcome]);

  const close = useCallback(() => {
    window.dispatchEvent(new Event(DEFAULTS_CHANGED));
    onClose();
  }, [onClose]);

  useEffect(() => {
    refresh();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape" && !e.metaKey && !e.ctrlKey && !e.altKey && !busyRef.current) close();
    };
    window.addEventListener("focus", refresh);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("focus", refresh);
      window.removeEventListener("keydown", onKey);
    };
  }, [refresh, close]);

  const setBusyBoth = (on: boolean) => {
    busyRef.current = on;
    setBusy(on);
  };

  const toggle = (exts: readonly string[], on: boolean) =>
    setPicked((old) => {
      const next = new Set(old);
      for (const e of exts) {
        if (on) next.add(e);
        else next.delete(e);
      }
      return next;
    });

  const apply = (exts: string[]) => {
    setBusyBoth(true);
    setResult(null);
    invoke("make_default", { exts })
      .then(
        (o) => {
          setResult({ text: outcomeText(o, welcome, fileManagerName), ok: o.kept.length === 0 });
          setPicked(new Set());
        },
        (e: unknown) => setResult({ text: message(e), ok: false }),
      )
      .finally(() => {
        setBusyBoth(false);
        refresh();
        window.dispatchEvent(new Event(DEFAULTS_CHANGED));
      });
  };

  const openSettings = () => {
    invoke("open_default_settings").then(
      () => setResult({ text: "Choose Kelvara for each kind of file in Settings, then come back here.", ok: true }),
      (e: unknown) => setResult({ text: message(e), ok: false }),
    );
  };

  const canPick = answer?.how === "pick";
  const blocked = answer?.blocked ?? null;
  const asksEach = answer?.asksEach ?? false;
  const groups = answer?.groups ?? [];
  const oursByExt = new Map<string, boolean>();
  for (const g of groups) for (const t of g.types) oursByExt.set(t.ext, t.ours);
  const shownKinds = suggestedKinds
    .map((k) => ({ name: k.name, exts: k.exts.filter((e) => oursByExt.has(e)) }))
    .filter((k) => k.exts.length > 0);
  const notOurs = groups.flatMap((g) => g.types.filter((t) => !t.ours).map((t) => t.ext));
  const oursList = groups.flatMap((g) => g.types.filter((t) => t.ours).map((t) => t.ext));
  const oursCount = oursList.length;

  const sheet = (
    <div
      className="side-sheet-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget && !busyRef.current) close();
      }}
    >
      <aside
        className="side-sheet defaults"
        role="dialog"
        aria-labelledby="defaults-title"
        onMouseDown={(e) => e.stopPropagation()}
      >
        <header className="side-sheet-head">
          <h2 id="defaults-title">{welcome ? "Open files with a double-click" : "Configure default apps"}</h2>
          <IconButton label="Close" icon="close" align="end" disabled={busy} onClick={close} />
        </header>
        <div className="defaults-top">
          {loadError !== null && <p className="defaults-note defaults-warn">{loadError}</p>}
          {answer === null && loadError === null && <Busy>Looking up your default apps</Busy>}
          {answer !== null && (
            <>
              {welcome ? (
                <>
                  <div className="defaults-how" aria-hidden="true">
                    <span className="defaults-how-file">
                      <Icon name={FileText} /> notes.md
                    </span>
                    <Icon name={ArrowRight} className="defaults-how-arrow" />
                    <span className="defaults-how-app">Kelvara</span>
                  </div>
                  <p className="defaults-intro">
                    Your computer keeps one app for each kind of file. When you double-click a file in {fileManagerName}
                    , that app opens it.
                  </p>
                  <p className="defaults-intro">
                    {canPick
                      ? "Here are a few kinds Kelvara reads well. Keep the ones you want, then press Set as default."
                      : "Windows lets you pick it only in Settings. Open Settings, then choose Kelvara for .md, .txt, .png and the other files you like."}
                  </p>
                </>
              ) : (
                <p className="defaults-intro">
                  {canPick
                    ? "Pick the files that open in Kelvara on double-click."
                    : "Windows lets you pick default apps only in Settings. Kelvara is listed there with every file it reads."}
                </p>
              )}
              {canPick && blocked !== null && (
                <p className="defaults-note defaults-warn">
                  <Icon name="warning" />
                  <span>{blocked}</span>
                </p>
              )}
              {canPick && blocked === null && asksEach && (
                <p className="defaults-hint">
                  {picked.size > 1
                    ? `macOS asks you to confirm each kind of file, so expect ${picked.size} questions.`
                    : "macOS asks you to confirm each kind of file."}
                </p>
              )}
              {result !== null && (
                <p className={`defaults-note ${result.ok ? "defaults-ok" : "defaults-warn"}`} role="status">
                  {result.text}
                </p>
              )}
              {showOthers && (
                <div className="defaults-label">
                  <span className="section-label">File types</span>
                  {canPick && (
                    <span>
                      <button
                        type="button"
                        className="flat defaults-link"
                        disabled={busy || notOurs.length === 0}
                        onClick={() => toggle(notOurs, true)}
                      >
                        All
                      </button>
                      <button
                        type="button"
                        className="flat defaults-link"
                        disabled={busy || picked.size === 0}
                        onClick={() => setPicked(new Set())}
                      >
                        None
                      </button>
                    </span>
                  )}
                </div>
              )}
            </>
          )}
        </div>
        <div className="defaults-list">
          {answer !== null && welcome && canPick && (
            <section className="defaults-suggested">
              <h3 className="section-label">Suggested</h3>
              {shownKinds.map((k) => {
                const allPicked = k.exts.every((e) => picked.has(e));
                const allOurs = k.exts.every((e) => oursByExt.get(e));
                return (
                  <label key={k.name} className="defaults-pick">
                    <input
                      type="checkbox"
                      checked={allPicked}
                      disabled={busy}
                      onChange={() => toggle(k.exts, !allPicked)}
                    />
                    <span>{k.name}</span>
                    <span className="defaults-ext">{allOurs ? "Opens here already" : dotList(k.exts)}</span>
                  </label>
                );
              })}
              <button
                type="button"
                className="flat defaults-link defaults-show-more"
                aria-expanded={showOthers}
                onClick={() => setShowOthers((s) => !s)}
              >
                {showOthers ? "Hide other file types" : "Pick other file types"}
                <Icon
                  name={ChevronDown}
                  className={showOthers ? "defaults-chevron defaults-chevron-open" : "defaults-chevron"}
                />
              </button>
            </section>
          )}
          {answer !== null &&
            showOthers &&
            groups.map((g) => (
              <FileTypeGroupRow
                key={g.name}
                group={g}
                pick={canPick}
                picked={picked}
                disabled={busy}
                onToggle={toggle}
              />
            ))}
        </div>
        {answer !== null && (
          <footer className="side-sheet-foot">
            {canPick ? (
              <>
                <span className="defaults-count defaults-grow">{countText(picked.size, oursCount)}</span>
                {welcome && (
                  <button type="button" className="flat" disabled={busy} onClick={close}>
                    Not now
                  </button>
                )}
                {!welcome && oursCount > 0 && (
                  <button
                    type="button"
                    aria-label="Reapply every type that opens in Kelvara"
                    disabled={busy || blocked !== null}
                    onClick={() => apply(oursList)}
                  >
                    Reapply
                  </button>
                )}
                <button
                  type="button"
                  className="suggested"
                  disabled={busy || picked.size === 0 || blocked !== null}
                  onClick={() => apply([...picked])}
                >
                  {busy ? <Busy>{asksEach ? "Waiting for macOS" : "Saving"}</Busy> : "Set as default"}
                </button>
              </>
            ) : (
              <>
                <span className="defaults-count defaults-grow">
                  {oursCount > 0 ? `${countText(0, oursCount)}` : ""}
                </span>
                <button type="button" className="suggested" onClick={openSettings}>
                  Open Settings
                </button>
              </>
            )}
          </footer>
        )}
      </aside>
    </div>
  );
  return createPortal(sheet, document.body);
}
