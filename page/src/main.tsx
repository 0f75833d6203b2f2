// Boot: mark the platform, report policy violations and errors, wait briefly
// for the font, then mount the frame this window needs.
import "./boot/evalStart";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./ground/styles/index.css";
import { App } from "./frame/App";
import { chooseFrame } from "./boot/frame";
import { waitForFont } from "./boot/fontWait";
import { markPlatform } from "./boot/platformMark";
import { CommitMark, traceMark } from "./boot/traceMarks";
import { firstDocument, startEarlyOpen } from "./frame/window/earlyOpen";
import { listenForViolations } from "./boot/violations";
import { PopOutWindow } from "./frame/PopOutWindow";
import { ErrorBoundary, installErrorHooks, startTelemetry, type TelemetryStatus } from "./reports";
import { windowLabel } from "./ground/bridge";
import { inShell, splitTitleBar } from "./settings";

markPlatform({ inShell, userAgent: navigator.userAgent, splitTitleBar: splitTitleBar() });
if (inShell) listenForViolations();
installErrorHooks();
const popOut = chooseFrame(inShell, windowLabel()) === "pop-out";
if (!popOut) startEarlyOpen();
// The usage-stats status, when it is in by the mount, is in the first frame;
// the mount does not wait for it.
const telemetryAsked = popOut ? null : startTelemetry();
let telemetryStatus: TelemetryStatus | null = null;
telemetryAsked?.then((status) => void (telemetryStatus = status));
// The program's first file, when it comes quickly, is in the first frame.
const FIRST_DOCUMENT_WAIT_MS = 250;

void Promise.all([waitForFont(document.fonts), firstDocument(FIRST_DOCUMENT_WAIT_MS)]).then(([, first]) => {
  traceMark("font wait over");
  const telemetry = telemetryAsked ? { asked: telemetryAsked, status: telemetryStatus } : undefined;
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <ErrorBoundary>
        {popOut ? <PopOutWindow /> : <App first={first} telemetry={telemetry} />}
        <CommitMark />
      </ErrorBoundary>
    </StrictMode>,
  );
});
traceMark("main");
