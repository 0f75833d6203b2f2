import { describe, expect, it } from "vitest";
import { followLink } from "./links";

const SVG = "http://www.w3.org/2000/svg";
const XLINK = "http://www.w3.org/1999/xlink";

function link(kind: "a" | "area" | "svg a", href: string): Element {
  if (kind === "svg a") {
    const svg = document.createElementNS(SVG, "svg");
    const a = document.createElementNS(SVG, "a");
    a.setAttributeNS(XLINK, "xlink:href", href);
    a.append(document.createElementNS(SVG, "rect"));
    svg.append(a);
    document.body.append(svg);
    return a.firstElementChild!;
  }
  const el = document.createElement(kind);
  el.setAttribute("href", href);
  el.append(document.createElement("span"));
  document.body.append(el);
  return el.firstElementChild!;
}

function fire(target: Element, type: "click" | "auxclick", init: MouseEventInit = {}) {
  const opened: string[] = [];
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, composed: true, ...init });
  const handle = (e: Event) => followLink(e as MouseEvent, (url) => opened.push(url));
  document.body.addEventListener(type, handle);
  target.dispatchEvent(event);
  document.body.removeEventListener(type, handle);
  target.closest("svg, a, area")?.remove();
  return { opened, prevented: event.defaultPrevented };
}

describe("links in a message", () => {
  it.each([
    ["a", "https://x/", "click", {}, ["https://x/"]],
    ["a", "MAILTO:ann@x", "click", {}, ["mailto:ann@x"]],
    ["a", "javascript:alert(1)", "click", {}, []],
    ["a", "file:///etc/passwd", "click", {}, []],
    ["a", "rel/x", "click", {}, []],
    ["a", "#top", "click", {}, []],
    ["area", "https://x/", "click", {}, ["https://x/"]],
    ["svg a", "https://x/", "click", {}, ["https://x/"]],
    ["a", "https://x/", "auxclick", { button: 1 }, []],
    ["area", "https://x/", "auxclick", { button: 1 }, []],
    ["a", "https://x/", "click", { ctrlKey: true }, []],
  ] as const)("%s %s on %s %j opens %j, and nothing navigates", (kind, href, type, init, opens) => {
    const { opened, prevented } = fire(link(kind, href), type, init);
    expect(opened).toEqual(opens);
    expect(prevented).toBe(true);
  });

  it("a click outside any link is left alone", () => {
    const p = document.createElement("p");
    document.body.append(p);
    expect(fire(p, "click").prevented).toBe(false);
    p.remove();
  });
});
