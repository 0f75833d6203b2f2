// The frame of a pop-out window: one document in one pane, its own zoom,
// keep-on-top and the way back to the main window.
import { useCallback, useEffect, useRef, useState } from "react";
import { PanelLeftClose, Pin, PinOff } from "lucide-react";
import { popOutKey, readSetting, settingKeys } from "../settings";
import { currentWindow, emitTo, invoke, windowLabel } from "../ground/bridge";
import { IconButton } from "../ground/kit";
import { ErrorBanner } from "./window/ErrorBanner";
import { fileName, shownName } from "./window/fileName";
import { HeaderTools } from "./window/HeaderTools";
import { useToolbarSlot } from "./window/useToolbarSlot";
import { Pane } from "./window/Pane";
import { popOutZoomKey } from "./window/popOutKeys";
import { ZoomButtons } from "./window/ZoomButtons";
import { stepZoom } from "./window/zoom";
import { StatsSinkContext, type StatsSink } from "../viewers/host";
import { purgeViewState } from "../viewers/viewState";
import type { DocumentInfo } from "../viewers/types";
import "./popout.css";

export const LOST_DOCUMENT = "This window lost its document.";

const { zoom: zoomKey } = settingKeys;
const noStats: StatsSink = () => {};
const nothing = () => {};
const text = (e: unknown) => String(e);

export function PopOutWindow() {
  // Read once; the main frame removes the key when it mounts again.
  const [path] = useState(() => {
    const key = popOutKey(windowLabel());
    return readSetting(key.name, key.fallback, key.check);
  });
  const [doc, setDoc] = useState<DocumentInfo | null>(null);
  const [error, setError] = useState<string | null>(() => (path === null ? LOST_DOCUMENT : null));
  // This window's own zoom: it starts at the stored one and is never stored.
  const [zoom, setZoom] = useState(() => readSetting(zoomKey.name, zoomKey.fallback, zoomKey.check));
  const [onTop, setOnTop] = useState(false);
  const toolbar = useToolbarSlot();

  useEffect(() => {
    if (path === null) return;
    let live = true;
    invoke("stat_document", { path }).then(
      (info) => live && setDoc(info),
      (e: unknown) => live && setError(text(e)),
    );
    return () => {
      live = false;
    };
  }, [path]);

  const name = doc?.name ?? null;
  useEffect(() => {
    if (name === null) return;
    currentWindow()
      .setTitle(shownName(name))
      .catch((e: unknown) => console.warn(`Window title: ${String(e)}`));
  }, [name]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const step = popOutZoomKey(e);
      if (step === null) return;
      e.preventDefault();
      setZoom((z) => (step === 0 ? 1 : stepZoom(z, step)));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const onTopRef = useRef(onTop);
  onTopRef.current = onTop;
  const toggleOnTop = () => {
    const next = !onTopRef.current;
    currentWindow()
      .setAlwaysOnTop(next)
      .then(
        () => setOnTop(next),
        (e: unknown) => setError(text(e)),
      );
  };

  // The window closes only once the main window has taken the document.
  const moveToMain = () => {
    const win = currentWindow();
    if (path === null) {
      void win.close();
      return;
    }
    emitTo("main", "open-paths", [path]).then(
      () => {
        purgeViewState(path);
        void win.close();
      },
      (e: unknown) => setError(`Could not move ${fileName(path)} to the main window: ${text(e)}`),
    );
  };

  const openInMain = useCallback((other: string) => {
    emitTo("main", "open-paths", [other]).catch((e: unknown) =>
      setError(`Could not open ${fileName(other)} in the main window: ${text(e)}`),
    );
  }, []);

  return (
    <div className="pop">
      <header className="headerbar" data-drag-region>
        <div className="headerbar-title" data-drag-region>
          <span className="title" title={doc ? shownName(doc.path) : undefined}>
            {doc ? <bdi>{shownName(doc.name)}</bdi> : "Kelvara"}
          </span>
        </div>
        <HeaderTools reserve={120} dragRegion slot={toolbar} zoom={doc && <ZoomButtons zoom={zoom} onZoom={setZoom} />}>
          <IconButton
            label={onTop ? "Stop Keeping on Top" : "Keep on Top"}
            icon={onTop ? PinOff : Pin}
            aria-pressed={onTop}
            onClick={toggleOnTop}
          />
          <IconButton label="Move to Main Window" icon={PanelLeftClose} align="end" onClick={moveToMain} />
        </HeaderTools>
      </header>
      {error !== null && <ErrorBanner text={error} />}
      <div className="panes">
        {doc && (
          <StatsSinkContext.Provider value={noStats}>
            <Pane
              doc={doc}
              documents={[doc]}
              zoom={zoom}
              onZoom={setZoom}
              active
              split={false}
              headerToolbar={toolbar}
              drag={null}
              onActivate={nothing}
              onClose={nothing}
              onPick={nothing}
              onDefaults={nothing}
              onOpenPath={openInMain}
              onChanged={setDoc}
              onError={setError}
            />
          </StatsSinkContext.Provider>
        )}
      </div>
    </div>
  );
}
