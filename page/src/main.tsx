// Boot: mark the platform, report policy violations and errors, wait briefly
// for the font, then mount the frame this window needs.
import "./boot/evalStart";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./shell/styles/index.css";
import { App } from "./App";
import { chooseFrame } from "./boot/frame";
import { waitForFont } from "./boot/fontWait";
import { markPlatform } from "./boot/platformMark";
import { CommitMark, traceMark } from "./boot/traceMarks";
import { startEarlyOpen } from "./shell/frame/earlyOpen";
import { listenForViolations } from "./boot/violations";
import { PopOutWindow } from "./PopOutWindow";
import { ErrorBoundary, installErrorHooks } from "./reports";
import { windowLabel } from "./shell/bridge";
import { inShell, splitTitleBar } from "./settings";

markPlatform({ inShell, userAgent: navigator.userAgent, splitTitleBar: splitTitleBar() });
if (inShell) listenForViolations();
installErrorHooks();
if (chooseFrame(inShell, windowLabel()) === "app") startEarlyOpen();

void waitForFont(document.fonts).then(() => {
  traceMark("font wait over");
  const Frame = chooseFrame(inShell, windowLabel()) === "pop-out" ? PopOutWindow : App;
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <ErrorBoundary>
        <Frame />
        <CommitMark />
      </ErrorBoundary>
    </StrictMode>,
  );
});
traceMark("main");
