import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { desktop, installDesktop } from "./desktop";

// jsdom has neither matchMedia nor a font set.
if (typeof window !== "undefined") {
  installDesktop(window);
  if (!("fonts" in document)) {
    const fonts = { load: () => Promise.resolve([]), ready: Promise.resolve() };
    Object.defineProperty(document, "fonts", { value: fonts, configurable: true });
  }
  afterEach(() => {
    cleanup();
    desktop.reset();
  });
}
