// @vitest-environment node
// The shell's user script, run in a fresh jsdom window per case over a fake
// script-message handler and a fake fetch.
import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { JSDOM, VirtualConsole } from "jsdom";
import { describe, expect, it, vi } from "vitest";

const SOURCE = readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), "../../platform/internals.js"), "utf8");
const TOKEN = "0123456789abcdef0123456789abcdef";
const MEDIA_TOKEN = "fedcba9876543210fedcba9876543210";
const MEDIA_PORT = 41234;

type Envelope = { ok: boolean; value?: unknown; error?: string } | undefined;
type Sent = { token: string; cmd: string; args: Record<string, unknown> };

interface Booted {
  window: JSDOM["window"] & Record<string, any>;
  kelvara: any;
  sent: Sent[];
  postMessage: ReturnType<typeof vi.fn>;
  fetch: ReturnType<typeof vi.fn>;
}

function boot(reply: (m: Sent) => Envelope = () => ({ ok: true, value: null }), body = "", settings?: unknown) {
  const dom = new JSDOM(`<!doctype html><html><head></head><body>${body}</body></html>`, {
    url: "kelvara://localhost/",
    runScripts: "outside-only",
    virtualConsole: new VirtualConsole(), // silent: jsdom cannot follow the unopened links
  });
  const window = dom.window as Booted["window"];
  const sent: Sent[] = [];
  const postMessage = vi.fn((text: string) => {
    const m = JSON.parse(text) as Sent;
    sent.push(m);
    // The shell answers the envelope as JSON text, so the key order survives.
    return Promise.resolve(reply(m)).then((a) => (a === undefined ? undefined : JSON.stringify(a)));
  });
  const fetch = vi.fn(async (_url: string, _init: RequestInit) => ({
    text: async () => JSON.stringify({ ok: true, value: 7 }),
  }));
  window.webkit = { messageHandlers: { kelvara: { postMessage } } };
  window.fetch = fetch as never;
  const script = SOURCE.replace("__KELVARA_LABEL__", JSON.stringify("main"))
    .replace("__KELVARA_TOKEN__", JSON.stringify(TOKEN))
    .replace("__KELVARA_MEDIA_PORT__", JSON.stringify(MEDIA_PORT))
    .replace("__KELVARA_MEDIA_TOKEN__", JSON.stringify(MEDIA_TOKEN));
  // The shell's settings script runs just before.
  if (settings !== undefined)
    window.eval(
      `Object.defineProperty(window, "__KELVARA_SETTINGS__", { value: ${JSON.stringify(settings)}, configurable: true });`,
    );
  window.eval(script);
  return { window, kelvara: window.__KELVARA__, sent, postMessage, fetch } as Booted;
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("link opener", () => {
  interface LinkCase {
    name: string;
    html: string;
    init?: MouseEventInit;
    shadow?: boolean;
    pagePrevents?: boolean;
    sent: string | null;
  }
  const blank = (href: string) => `<a id="t" href="${href}" target="_blank">x</a>`;
  const plain = `<a id="t" href="https://example.com/a">x</a>`;
  const cases: LinkCase[] = [
    { name: "target _blank", html: blank("https://example.com/a"), sent: "https://example.com/a" },
    { name: "plain link, no modifier", html: plain, sent: null },
    { name: "ctrl", html: plain, init: { ctrlKey: true }, sent: "https://example.com/a" },
    { name: "shift", html: plain, init: { shiftKey: true }, sent: "https://example.com/a" },
    { name: "meta", html: blank("https://example.com/a"), init: { metaKey: true }, sent: null },
    { name: "alt", html: blank("https://example.com/a"), init: { altKey: true }, sent: null },
    { name: "middle button", html: blank("https://example.com/a"), init: { button: 1 }, sent: null },
    { name: "page prevented it", html: blank("https://example.com/a"), pagePrevents: true, sent: null },
    { name: "http", html: blank("http://example.com/"), sent: "http://example.com/" },
    { name: "mailto", html: blank("mailto:a@b.example"), sent: "mailto:a@b.example" },
    { name: "tel", html: blank("tel:+4912345"), sent: "tel:+4912345" },
    { name: "javascript:", html: blank("javascript:void(0)"), sent: null },
    { name: "file:", html: blank("file:///etc/passwd"), sent: null },
    { name: "page-relative", html: blank("/settings"), sent: null },
    { name: "no href", html: `<a id="t" target="_blank">x</a>`, sent: null },
    {
      name: "inner element of a link",
      html: `<a href="https://example.com/i" target="_blank"><span><b id="t">x</b></span></a>`,
      sent: "https://example.com/i",
    },
    {
      name: "area",
      html: `<map name="m"><area id="t" href="https://example.com/area" target="_blank"></map>`,
      sent: "https://example.com/area",
    },
    {
      name: "link in a shadow root",
      html: blank("https://example.com/shadow"),
      shadow: true,
      sent: "https://example.com/shadow",
    },
    {
      name: "SVG link",
      html: `<svg><a href="https://example.com/svg" target="_blank"><rect id="t"/></a></svg>`,
      sent: "https://example.com/svg",
    },
    {
      name: "SVG xlink:href",
      html: `<svg xmlns:xlink="http://www.w3.org/1999/xlink"><a xlink:href="https://example.com/x"><rect id="t"/></a></svg>`,
      init: { ctrlKey: true },
      sent: "https://example.com/x",
    },
  ];

  it.each(cases)("$name", async ({ html, init, shadow, pagePrevents, sent }) => {
    const { window, sent: messages } = boot();
    const doc = window.document;
    let root: Element | ShadowRoot = doc.body;
    if (shadow) {
      const host = doc.createElement("div");
      doc.body.append(host);
      root = host.attachShadow({ mode: "open" });
    }
    root.innerHTML = html;
    const target = root.querySelector("#t")!;
    if (pagePrevents) target.addEventListener("click", (e) => e.preventDefault());
    const event = new window.MouseEvent("click", {
      bubbles: true,
      composed: true,
      cancelable: true,
      button: 0,
      ...init,
    });
    target.dispatchEvent(event);
    await flush();
    const opened = messages.filter((m) => m.cmd === "plugin:opener|open_url");
    expect(opened.map((m) => m.args)).toEqual(sent === null ? [] : [{ url: sent }]);
    expect(event.defaultPrevented).toBe(sent !== null || !!pagePrevents);
  });
});

describe("drag regions", () => {
  const cases = [
    {
      name: "title text, single",
      html: `<header data-drag-region><span id="t">T</span></header>`,
      sent: "start_dragging",
    },
    {
      name: "title text, double",
      html: `<header data-drag-region><span id="t">T</span></header>`,
      detail: 2,
      sent: "internal_toggle_maximize",
    },
    { name: "the region itself", html: `<header id="t" data-drag-region></header>`, sent: "start_dragging" },
    {
      name: "button in a region",
      html: `<header data-drag-region><button><i id="t"></i></button></header>`,
      sent: null,
    },
    { name: "role=button", html: `<div data-drag-region><div role="button" id="t"></div></div>`, sent: null },
    { name: "input", html: `<div data-drag-region><input id="t"></div>`, sent: null },
    { name: "link", html: `<div data-drag-region><a href="#" id="t">a</a></div>`, sent: null },
    { name: "contenteditable", html: `<div data-drag-region><p contenteditable id="t">e</p></div>`, sent: null },
    {
      name: "secondary button",
      html: `<header data-drag-region><span id="t">T</span></header>`,
      button: 2,
      sent: null,
    },
    { name: "outside any region", html: `<div><span id="t">T</span></div>`, sent: null },
    {
      name: "a document's own mark",
      html: `<div class="page"><div data-drag-region><span id="t">T</span></div></div>`,
      detail: 2,
      sent: null,
    },
    {
      name: "a document's mark in a shadow root",
      html: `<div class="page"><div id="host"></div></div>`,
      shadow: `<div data-drag-region><span id="t">T</span></div>`,
      detail: 2,
      sent: null,
    },
  ];

  it.each(cases)("$name", async ({ html, shadow, detail = 1, button = 0, sent }) => {
    const { window, sent: messages } = boot();
    window.document.body.innerHTML = html;
    let scope: Document | ShadowRoot = window.document;
    if (shadow) {
      scope = window.document.getElementById("host")!.attachShadow({ mode: "open" });
      scope.innerHTML = shadow;
    }
    scope
      .getElementById("t")!
      .dispatchEvent(new window.MouseEvent("mousedown", { bubbles: true, cancelable: true, button, detail }));
    await flush();
    expect(messages.map((m) => m.cmd)).toEqual(sent === null ? [] : [`plugin:window|${sent}`]);
  });
});

describe("alert and confirm", () => {
  it("alert sends the message and returns at once", async () => {
    const { window, sent } = boot(() => new Promise(() => {}) as never);
    expect(window.alert("Saved")).toBeUndefined();
    expect(sent).toEqual([{ token: TOKEN, cmd: "plugin:dialog|message", args: { message: "Saved" } }]);
  });

  it.each([
    { reply: { ok: true, value: "Ok" }, answer: true },
    { reply: { ok: true, value: "Cancel" }, answer: false },
    { reply: { ok: false, error: "no display" }, answer: false },
  ])("confirm answering $reply.value$reply.error gives $answer", async ({ reply, answer }) => {
    const { window, sent } = boot(() => reply);
    await expect(window.confirm("Delete?")).resolves.toBe(answer);
    expect(sent[0].args).toEqual({ message: "Delete?", buttons: "OkCancel" });
  });
});

describe("the global", () => {
  it("keeps the token out of reach of the page", async () => {
    const { window, kelvara, sent } = boot();
    const seen: string[] = [];
    window.JSON.stringify = (v: unknown) => {
      const text = JSON.stringify(v);
      seen.push(text);
      return text;
    };
    await kelvara.invoke("support_details");
    expect(sent[0].token).toBe(TOKEN);
    expect(seen.join("")).not.toContain(TOKEN);
    expect(JSON.stringify(kelvara)).toBe('{"label":"main","settings":{}}');
    for (const fn of Object.values(kelvara)) expect(String(fn)).not.toContain(TOKEN);
    for (const key of Object.getOwnPropertyNames(window)) {
      let value: unknown;
      try {
        value = window[key];
      } catch {
        continue;
      }
      if (typeof value === "string") expect(value, key).not.toContain(TOKEN);
    }
  });

  it("is frozen and cannot be replaced", () => {
    const { window, kelvara } = boot();
    expect(Object.isFrozen(kelvara)).toBe(true);
    expect(() => window.eval('"use strict"; window.__KELVARA__ = {}')).toThrow();
    expect(() => window.eval('"use strict"; delete window.__KELVARA__')).toThrow();
    expect(window.__KELVARA__).toBe(kelvara);
  });
});

describe("settings", () => {
  it("start from the shell's texts, which leave the window", () => {
    const { window, kelvara } = boot(undefined, "", { "preview.zoom": "1.5", "preview.odd": 2 });
    expect(kelvara.settings.get("preview.zoom")).toBe("1.5");
    expect(kelvara.settings.get("preview.odd")).toBeNull();
    expect(kelvara.settings.keys()).toEqual(["preview.zoom"]);
    expect(Object.getOwnPropertyNames(window)).not.toContain("__KELVARA_SETTINGS__");
    expect(Object.isFrozen(kelvara.settings)).toBe(true);
  });

  it("answer a change at once and send it to the shell, settling with the save", async () => {
    const { kelvara, sent } = boot(
      (m) =>
        (m.args.changes as { text: unknown }[])[0].text === "full"
          ? { ok: false, error: "Could not write." }
          : { ok: true, value: null },
      "",
      { "preview.zoom": "1.5" },
    );
    const saved = kelvara.settings.set("preview.sidebar", "false");
    const removed = kelvara.settings.remove("preview.zoom");
    expect(kelvara.settings.get("preview.sidebar")).toBe("false");
    expect(kelvara.settings.get("preview.zoom")).toBeNull();
    await expect(saved).resolves.toBeUndefined();
    await expect(removed).resolves.toBeUndefined();
    await expect(kelvara.settings.set("preview.recent", "full")).rejects.toBe("Could not write.");
    expect(sent.map((m) => [m.token, m.cmd, m.args])).toEqual([
      [TOKEN, "__settings", { changes: [{ key: "preview.sidebar", text: "false" }] }],
      [TOKEN, "__settings", { changes: [{ key: "preview.zoom", text: null }] }],
      [TOKEN, "__settings", { changes: [{ key: "preview.recent", text: "full" }] }],
    ]);
  });
});

describe("invoke", () => {
  it("sends the token, the command and its arguments, and resolves with the value", async () => {
    const { kelvara, sent } = boot((m) => ({ ok: true, value: { echo: m.args } }));
    await expect(kelvara.invoke("stat_document", { path: "/a" })).resolves.toEqual({ echo: { path: "/a" } });
    await expect(kelvara.invoke("take_opened_files")).resolves.toEqual({ echo: {} });
    expect(sent.map((m) => [m.token, m.cmd])).toEqual([
      [TOKEN, "stat_document"],
      [TOKEN, "take_opened_files"],
    ]);
  });

  it.each([
    {
      name: "an error envelope",
      reply: { ok: false, error: "Command nope not found" },
      text: "Command nope not found",
    },
    { name: "a dropped reply", reply: undefined, text: "Command nope got no answer." },
  ])("rejects on $name with a plain string", async ({ reply, text }) => {
    const { kelvara } = boot(() => reply);
    const reason = await kelvara.invoke("nope", {}).then(
      () => "resolved",
      (e: unknown) => e,
    );
    expect(reason).toBe(text);
  });

  it.each([
    { name: "Uint8Array", bytes: new Uint8Array([1, 2, 3]) },
    { name: "ArrayBuffer", bytes: new Uint8Array([1, 2, 3]).buffer },
  ])("posts a $name to /__ipc/<cmd> with the token and the caller's headers", async ({ bytes }) => {
    const { kelvara, fetch, postMessage } = boot();
    const headers = { "x-name": "report 1.pdf", "X-Kelvara-Token": "forged" };
    await expect(kelvara.invoke("save_part", bytes, { headers })).resolves.toBe(7);
    expect(postMessage).not.toHaveBeenCalled();
    expect(fetch).toHaveBeenCalledTimes(1);
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe("/__ipc/save_part");
    expect(init.method).toBe("POST");
    expect(init.body).toBe(bytes);
    expect(init.headers).toEqual({ "x-name": "report 1.pdf", "x-kelvara-token": TOKEN });
  });

  it("encodes the command name in the POST path", async () => {
    const { kelvara, fetch } = boot();
    await kelvara.invoke("plugin:x|a b", new Uint8Array(1));
    expect(fetch.mock.calls[0][0]).toBe("/__ipc/plugin%3Ax%7Ca%20b");
  });

  it.each([
    { name: "a typed array", args: { data: new Uint8Array(2) } },
    { name: "one in a list", args: { parts: [1, new Float32Array(1)] } },
    { name: "an ArrayBuffer deeper down", args: { a: { b: new ArrayBuffer(4) } } },
  ])("throws a TypeError before sending for $name inside the arguments", ({ args }) => {
    const { window, kelvara, postMessage, fetch } = boot();
    expect(() => kelvara.invoke("save_part", args)).toThrow(window.TypeError);
    expect(postMessage).not.toHaveBeenCalled();
    expect(fetch).not.toHaveBeenCalled();
  });

  it("turns an onEvent function into a channel that lives until the answer", async () => {
    let answer: (e: Envelope) => void = () => {};
    const { kelvara, sent } = boot(() => new Promise<Envelope>((r) => (answer = r)) as never);
    const events: unknown[] = [];
    const done = kelvara.invoke("plugin:updater|download_and_install", { onEvent: (e: unknown) => events.push(e) });
    const id = sent[0].args.onEvent;
    expect(typeof id).toBe("number");
    expect(kelvara.deliverChannel(id, { event: "Progress" })).toBe(1);
    answer({ ok: true, value: null });
    await done;
    expect(kelvara.deliverChannel(id, { event: "Late" })).toBe(0);
    expect(events).toEqual([{ event: "Progress" }]);
  });
});

describe("events", () => {
  it("deliver answers the listeners reached; unlisten stops delivery", () => {
    const { window, kelvara } = boot();
    window.setTimeout = (() => 0) as never; // a throwing handler's error is rethrown later
    const a: unknown[] = [];
    const b: unknown[] = [];
    const stopA = kelvara.listen("open-paths", (e: unknown) => a.push(e));
    kelvara.listen("open-paths", (e: unknown) => b.push(e));
    kelvara.listen("open-paths", () => {
      throw new Error("page bug");
    });
    kelvara.listen("files-opened", () => {});

    expect(kelvara.deliver({ event: "open-paths", payload: ["/x"] })).toBe(3);
    stopA();
    stopA();
    expect(kelvara.deliver({ event: "open-paths", payload: ["/y"] })).toBe(2);
    expect(kelvara.deliver({ event: "drag-drop", payload: null })).toBe(0);
    expect(a).toEqual([{ event: "open-paths", payload: ["/x"] }]);
    expect(b).toEqual([
      { event: "open-paths", payload: ["/x"] },
      { event: "open-paths", payload: ["/y"] },
    ]);
  });
});

describe("file addresses", () => {
  const names = [
    "/home/u/a b.pdf",
    "/tmp/#frag?x=1&y=2",
    "/d/100%.txt",
    "/d/%2E%2E%2Fx",
    "/d/ünïcødé 文件.md",
    "/tmp/../etc/passwd",
    "../x",
    "a/./b",
  ];
  const forms = [
    { name: "assetUrl", make: (k: any, p: string) => k.assetUrl(p), prefix: "asset://localhost/" },
    {
      name: "mediaUrl",
      make: (k: any, p: string) => k.mediaUrl(p),
      prefix: `http://127.0.0.1:${MEDIA_PORT}/${MEDIA_TOKEN}/`,
    },
  ];

  it.each(forms)("$name keeps every name in one encoded segment", ({ make, prefix }) => {
    const { kelvara } = boot();
    for (const name of names) {
      const address = make(kelvara, name);
      expect(address.startsWith(prefix), name).toBe(true);
      const segment = address.slice(prefix.length);
      expect(segment, name).not.toMatch(/[/?#]/);
      expect(decodeURIComponent(segment), name).toBe(name);
      const url = new URL(address);
      expect([url.search, url.hash], name).toEqual(["", ""]);
      expect(url.pathname.endsWith("/" + segment), name).toBe(true);
    }
  });
});
