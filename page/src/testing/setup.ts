import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";
import { desktop, installDesktop } from "./desktop";

// A busy machine may take seconds for what a quiet one does at once: waits
// for the DOM end on a hang, not on a slow step.
configure({ asyncUtilTimeout: 15000 });

// jsdom has no matchMedia, font set, layout observers or pointer capture.
if (typeof window !== "undefined") {
  installDesktop(window);
  // Layout and pointer calls the panel library and the context menus make.
  if (!("ResizeObserver" in window)) {
    class ResizeObserver {
      observe() {}
      unobserve() {}
      disconnect() {}
    }
    Object.defineProperty(window, "ResizeObserver", { value: ResizeObserver, configurable: true, writable: true });
  }
  const proto = Element.prototype as unknown as Record<string, unknown>;
  proto.scrollIntoView ??= () => {};
  proto.hasPointerCapture ??= () => false;
  proto.setPointerCapture ??= () => {};
  proto.releasePointerCapture ??= () => {};
  if (!("fonts" in document)) {
    const fonts = { load: () => Promise.resolve([]), ready: Promise.resolve() };
    Object.defineProperty(document, "fonts", { value: fonts, configurable: true });
  }
  afterEach(() => {
    cleanup();
    desktop.reset();
    // A frame saves its session: the next test must not restore it.
    localStorage.clear();
  });
}
