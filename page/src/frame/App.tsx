// The main window's frame: the open documents, one or two panes, the open flow
// and the work it starts with the shell.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  applyDevLook,
  clearSettings,
  popOutKey,
  readSetting,
  settingKeys,
  useAppearance,
  useSetting,
  writeSetting,
} from "../settings";
import { createWindow, currentWindow, dialog, inShell, invoke, type DragDrop } from "../ground/bridge";
import { IconButton } from "../ground/kit";
import { buttonLabel, frameActions, type FrameActions, type FrameFacts } from "./window/actions";
import { clearBannerSetBefore, dismissBanner, noBanner, setBanner, type BannerState } from "./window/banner";
import { upsertDocument, type FrameState } from "./window/documents";
import { ErrorBanner } from "./window/ErrorBanner";
import { HeaderTools } from "./window/HeaderTools";
import { useToolbarSlot } from "./window/useToolbarSlot";
import { shownName } from "./window/fileName";
import { earlyStat, prepareShown, startOnName } from "./window/earlyOpen";
import { openPaths, type OpenFlowHost } from "./window/openFlow";
import { Pane } from "./window/Pane";
import { PanePanels, PaneSlot } from "./window/PanePanels";
import { UNSUPPORTED_TITLE } from "./window/UnsupportedPage";
import {
  closePane,
  focusedPane,
  focusPane,
  setPaneZoom,
  showBeside,
  showPath,
  singlePane,
  toggleSplit,
  type PaneState,
} from "./window/panes";
import { mergeRecent } from "./window/recent";
import { applyDevStart, provoke, ThrowWhileRendering, timerAnimationFrames } from "./window/devStart";
import { useDevStart, useDragDrop, useOpenedFiles, useOpenPathsEvent } from "./window/shellListeners";
import { popOut as popOutDocument } from "./window/popOut";
import { useBackgroundCheck } from "./window/useBackgroundCheck";
import type { ShortcutAction } from "./window/shortcuts";
import { useShortcuts } from "./window/useShortcuts";
import { ZoomButtons } from "./window/ZoomButtons";
import { stepZoom } from "./window/zoom";
import "./window/panels.css";
import { CommandMenu, frameCommands } from "./commands";
import { AppearanceContext, SettingsMenu } from "./settings-menu";
import { kindLabel, StatusBar, useStatsLines } from "./statusbar";
import { DefaultAppsSheet } from "../defaults";
import {
  AnnouncementBar,
  AnnouncementCard,
  UpdateBanner,
  useAnnouncements,
  useWhatsNew,
  WhatsNewDialog,
} from "../notices";
import { StatsSinkContext } from "../viewers/host";
import { viewerFor } from "../viewers/registry";
import type { DocumentInfo } from "../viewers/types";
import { useSession } from "./session/useSession";
import { Sidebar } from "./sidebar/Sidebar";
import { SidebarButtons } from "./sidebar/SidebarButtons";
import { useArrangement } from "./sidebar/useArrangement";
import { WindowPanels } from "./sidebar/WindowPanels";
import {
  keepReported,
  ReportHost,
  reportOpened,
  startTelemetry,
  TelemetryNotice,
  type TelemetryStatus,
} from "../reports";

const { zoom: zoomKey, recent: recentKey, sidebar: sidebarKey, defaultsOffered: offeredKey } = settingKeys;
const OFFER_DELAY_MS = 1500;

interface AppProps {
  /** The program's first file, shown from the first render on. */
  first?: DocumentInfo | null;
  /** The usage-statistics status asked for before the mount, and what it was when the frame mounted. */
  telemetry?: { asked: Promise<TelemetryStatus | null>; status: TelemetryStatus | null };
}

export function App({ first = null, telemetry: early }: AppProps) {
  const appearance = useAppearance();

  // The documents and panes change together, so both live in one state whose
  // latest value a ref holds for the open flow and the shell's listeners.
  const [frame, setFrame] = useState<FrameState>(() => {
    const panes = singlePane(readSetting(zoomKey.name, zoomKey.fallback, zoomKey.check));
    return first ? { documents: [first], panes: showPath(panes, first.path) } : { documents: [], panes };
  });
  const frameRef = useRef(frame);
  const update = useCallback((change: (state: FrameState) => FrameState) => {
    frameRef.current = change(frameRef.current);
    setFrame(frameRef.current);
  }, []);
  const updatePanes = useCallback(
    (change: (panes: PaneState) => PaneState) => update((s) => ({ ...s, panes: change(s.panes) })),
    [update],
  );

  const [banner, setBannerState] = useState<BannerState>(noBanner);
  const bannerRef = useRef(banner);
  const changeBanner = useCallback((change: (state: BannerState) => BannerState) => {
    bannerRef.current = change(bannerRef.current);
    setBannerState(bannerRef.current);
  }, []);
  const reportError = useCallback((text: string) => changeBanner((b) => setBanner(b, text)), [changeBanner]);

  // Known at the mount, the notice is in the first frame instead of pushing the page down after it.
  const [telemetry, setTelemetry] = useState<TelemetryStatus | null>(early?.status ?? null);
  const earlyTelemetry = useRef(early?.asked);
  useEffect(() => {
    const asked = earlyTelemetry.current ?? startTelemetry();
    earlyTelemetry.current = undefined;
    void asked.then(setTelemetry);
  }, []);

  const [recent, setRecent] = useSetting(recentKey.name, recentKey.fallback, recentKey.check);
  const [commandsOpen, setCommandsOpen] = useState(false);
  const [defaultsSheet, setDefaultsSheet] = useState<"welcome" | "list" | null>(null);
  const [statsFor, statsSink, keepStats] = useStatsLines();
  const [drag, setDrag] = useState<string[] | null>(null);
  const headerToolbar = useToolbarSlot();
  const [sidebarShown, setSidebarShown] = useSetting(sidebarKey.name, sidebarKey.fallback, sidebarKey.check);
  const frameNow = useCallback(() => frameRef.current, []);
  const { arrangement, arrange, latest: arrangementNow, close: closeDocs } = useArrangement(frameNow, update);

  const host = useMemo<OpenFlowHost>(
    () => ({
      documents: () => frameRef.current.documents,
      stat: (path) => earlyStat(path) ?? invoke("stat_document", { path }),
      expect: startOnName,
      prepare: prepareShown,
      add: (doc) => {
        reportOpened(doc, viewerFor(doc)?.id ?? null);
        update((s) => ({ ...s, documents: upsertDocument(s.documents, doc) }));
      },
      bannerSeq: () => bannerRef.current.seq,
      failed: reportError,
      succeeded: (since) => changeBanner((b) => clearBannerSetBefore(b, since)),
      show: (path, beside) => updatePanes((p) => (beside ? showBeside(p, path) : showPath(p, path))),
      opened: (paths) => setRecent((old) => mergeRecent(paths, old)),
    }),
    [update, updatePanes, changeBanner, reportError, setRecent],
  );
  const open = useCallback((paths: readonly string[], beside = false) => openPaths(host, paths, beside), [host]);
  // The first file came in with the first render, not through the flow's add.
  const firstReported = useRef(false);
  useEffect(() => {
    if (!first || firstReported.current) return;
    firstReported.current = true;
    reportOpened(first, viewerFor(first)?.id ?? null);
  }, [first]);

  const pickFiles = useCallback(() => {
    dialog.openFiles().then(
      (paths) => {
        if (paths && paths.length > 0) void open(paths);
      },
      (e: unknown) => console.warn(`Open dialog: ${String(e)}`),
    );
  }, [open]);

  const { documents, panes } = frame;
  const split = panes.panes.length === 2;
  const focused = focusedPane(panes);
  const current = documents.find((d) => d.path === focused.path) ?? null;
  const currentViewer = current ? viewerFor(current) : undefined;
  const setZoom = (index: number, zoom: number) => updatePanes((p) => setPaneZoom(p, index, zoom));

  useEffect(() => writeSetting(zoomKey.name, focused.zoom), [focused.zoom]);
  useEffect(() => {
    const paths = documents.map((d) => d.path);
    keepReported(paths);
    keepStats(paths);
  }, [documents, keepStats]);

  useSession(
    { stat: host.stat, frame: frameNow, update, arrangement: arrangementNow, arrange, banner: reportError },
    documents,
    arrangement,
  );
  useOpenedFiles(open);
  useOpenPathsEvent((paths) => void open(paths));
  // A pop-out reads its key once at its mount; keys left from earlier windows go.
  useEffect(() => clearSettings("pop."), []);
  const [renderCrash, setRenderCrash] = useState(false);
  const background = useRef(false);
  useDevStart((answer) =>
    applyDevStart(answer, {
      applyLook: applyDevLook,
      reload: () => window.location.reload(),
      background: () => {
        background.current = true;
        timerAnimationFrames();
      },
      open: (paths) => void open(paths),
      crash: (kind) => (kind === "render" ? setRenderCrash(true) : provoke(kind)),
    }),
  );
  const changed = useBackgroundCheck(frameNow, frame, inShell);
  const whatsNew = useWhatsNew();
  const notices = useAnnouncements();
  const notice = notices.item;
  const noticeProps = notice && {
    item: notice,
    now: notices.now,
    onDismiss: () => notices.dismiss(notice.id),
    onLater: () => notices.later(notice.id),
    onAction: () => notices.followed(notice.id),
  };
  const asCard = noticeProps !== null && notice?.style === "card" && sidebarShown;

  // The first-run offer to become the default app, once no document is open.
  useEffect(() => {
    if (!inShell || readSetting(offeredKey.name, offeredKey.fallback, offeredKey.check) === true) return;
    const timer = window.setTimeout(() => {
      if (frameRef.current.documents.length > 0) return;
      writeSetting(offeredKey.name, true);
      setDefaultsSheet("welcome");
    }, OFFER_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, []);

  useDragDrop((e: DragDrop) => {
    // A drag that carries no local file (a web link) is no drag of documents.
    if (e.kind === "enter") {
      setDrag(e.paths.length > 0 ? e.paths : null);
      // The drop is likely: the first file's viewer starts on its name.
      if (e.paths.length > 0) startOnName(e.paths[0]);
    } else if (e.kind === "leave") setDrag(null);
    else if (e.kind === "drop") {
      setDrag(null);
      void open(e.paths);
    }
  });

  const title = current ? shownName(current.name) : "Kelvara";
  useEffect(() => {
    if (!inShell) return;
    currentWindow()
      .setTitle(title)
      .catch((e: unknown) => console.warn(`Window title: ${String(e)}`));
  }, [title]);

  const facts: FrameFacts = {
    documents,
    recent,
    current,
    currentViewer: currentViewer !== undefined,
    split,
    iconFor: (d) => viewerFor(d)?.icon ?? "document",
  };
  const popOut = (path: string) =>
    popOutDocument(
      {
        inShell,
        documents: () => frameRef.current.documents,
        background: () => background.current,
        handOver: (label, path) => writeSetting(popOutKey(label).name, path),
        createWindow,
        closeDocuments: closeDocs,
        failed: reportError,
      },
      path,
    );
  const handlers: FrameActions = {
    show: (path, beside) => updatePanes((p) => (beside ? showBeside(p, path) : showPath(p, path))),
    open: (path, beside) => void open([path], beside),
    pickFiles,
    toggleSplit: () => updatePanes((p) => toggleSplit(p, frameRef.current.documents)),
    zoom: (step) => {
      const { panes } = frameRef.current;
      setZoom(panes.focus, step === 0 ? 1 : stepZoom(focusedPane(panes).zoom, step));
    },
    close: (path) => closeDocs([path]),
    clearRecent: () => setRecent([]),
    sidebar: { shown: sidebarShown, toggle: () => setSidebarShown((v) => !v) },
    commands: () => setCommandsOpen((o) => !o),
    ...(inShell && { popOut }),
    defaults: () => setDefaultsSheet("list"),
  };
  const actions = frameActions(facts, handlers);
  const splitAction = actions.find((a) => a.id === "split")!;
  const popAction = actions.find((a) => a.id === "pop");

  useShortcuts((id: ShortcutAction) => {
    const action = actions.find((a) => a.id === id);
    // The zoom keys step the focused pane's zoom whatever it shows.
    if (!action || (!action.enabled && !id.startsWith("zoom-"))) return false;
    action.run();
    return true;
  });

  const topButtons = (
    <SidebarButtons
      shown={sidebarShown}
      onToggle={() => setSidebarShown((v) => !v)}
      onCommands={() => setCommandsOpen((o) => !o)}
    />
  );

  return (
    <AppearanceContext.Provider value={appearance}>
      <WindowPanels
        sidebar={
          sidebarShown ? (
            <Sidebar
              top={topButtons}
              docs={documents}
              current={focused.path}
              panes={panes.panes.map((p) => p.path)}
              changed={changed}
              pins={arrangement.pins}
              groups={arrangement.groups}
              onArrange={arrange}
              onSelect={(path, beside) => updatePanes((p) => (beside ? showBeside(p, path) : showPath(p, path)))}
              onClose={closeDocs}
              onPopOut={handlers.popOut}
              footer={
                <SettingsMenu
                  telemetry={telemetry}
                  onTelemetry={setTelemetry}
                  onDefaults={() => setDefaultsSheet("list")}
                  onWhatsNew={whatsNew.show}
                  card={asCard && noticeProps ? <AnnouncementCard {...noticeProps} /> : null}
                />
              }
            />
          ) : null
        }
      >
        <section className="content">
          {renderCrash && <ThrowWhileRendering />}
          <header className="headerbar" data-drag-region>
            <div className="headerbar-start" data-drag-region>
              {!sidebarShown && topButtons}
            </div>
            <div className="headerbar-title" data-drag-region>
              <span className="title" title={current ? shownName(current.path) : undefined}>
                {current ? <bdi>{title}</bdi> : title}
              </span>
            </div>
            <HeaderTools
              reserve={120}
              dragRegion
              slot={split ? undefined : headerToolbar}
              zoom={
                !split &&
                currentViewer && (
                  <>
                    <ZoomButtons zoom={focused.zoom} onZoom={(z) => setZoom(panes.focus, z)} />
                    <div className="headerbar-divider" />
                  </>
                )
              }
            >
              {!split && popAction?.enabled && (
                <IconButton label="Pop Out" icon={popAction.icon} onClick={popAction.run} />
              )}
              <IconButton
                label={buttonLabel("split", splitAction.title)}
                icon={splitAction.icon}
                aria-pressed={split}
                disabled={!splitAction.enabled}
                onClick={splitAction.run}
              />
              <IconButton label={buttonLabel("open")} icon="folder" align="end" onClick={pickFiles} />
            </HeaderTools>
          </header>
          {noticeProps && !asCard && <AnnouncementBar {...noticeProps} />}
          <UpdateBanner />
          <TelemetryNotice status={telemetry} onStatus={setTelemetry} />
          {banner.text !== null && <ErrorBanner text={banner.text} onDismiss={() => changeBanner(dismissBanner)} />}
          <StatsSinkContext.Provider value={statsSink}>
            <PanePanels>
              {panes.panes.map((entry, i) => (
                <PaneSlot key={entry.id}>
                  <Pane
                    doc={documents.find((d) => d.path === entry.path) ?? null}
                    documents={documents}
                    zoom={entry.zoom}
                    onZoom={(z) => setZoom(i, z)}
                    active={i === panes.focus}
                    split={split}
                    headerToolbar={headerToolbar}
                    drag={i === panes.focus ? drag : null}
                    onActivate={() => updatePanes((p) => focusPane(p, i))}
                    onClose={() => updatePanes((p) => closePane(p, i))}
                    onPopOut={handlers.popOut}
                    onPick={pickFiles}
                    onDefaults={() => setDefaultsSheet("list")}
                    onOpenPath={(path) => void open([path])}
                    onChanged={(doc) => update((s) => ({ ...s, documents: upsertDocument(s.documents, doc) }))}
                    onError={reportError}
                  />
                </PaneSlot>
              ))}
            </PanePanels>
          </StatsSinkContext.Provider>
          {current && (
            <StatusBar
              doc={current}
              kind={kindLabel(current, currentViewer)}
              stats={statsFor(current.path)}
              onError={reportError}
            />
          )}
        </section>
      </WindowPanels>
      <ReportHost
        open={current ? { label: currentViewer?.label ?? UNSUPPORTED_TITLE, ext: current.ext } : null}
        onError={reportError}
      />
      {defaultsSheet !== null && (
        <DefaultAppsSheet welcome={defaultsSheet === "welcome"} onClose={() => setDefaultsSheet(null)} />
      )}
      {whatsNew.open && (
        <WhatsNewDialog release={whatsNew.release} loading={whatsNew.loading} onClose={whatsNew.close} />
      )}
      {commandsOpen && <CommandMenu commands={frameCommands(facts, handlers)} onClose={() => setCommandsOpen(false)} />}
    </AppearanceContext.Provider>
  );
}
