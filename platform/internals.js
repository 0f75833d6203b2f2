// @ts-check
// The shell's user script: top frame, document start, before any page script.
// The shell replaces the four upper-case names below with JSON literals.
(() => {
  "use strict";

  /** @typedef {import("../page/src/ground/bridge/shell").ShellGlobal} ShellGlobal */
  /** @typedef {import("../page/src/ground/bridge/shell").ShellEvent} ShellEvent */
  /** @typedef {import("../page/src/ground/bridge/shell").InvokeArgs} InvokeArgs */
  /** @typedef {import("../page/src/ground/bridge/shell").InvokeOptions} InvokeOptions */
  /** @typedef {{ ok?: unknown, value?: unknown, error?: unknown, take?: unknown, parts?: unknown } | null | undefined} Envelope */
  /** @typedef {{ postMessage?: (text: string) => unknown }} MessageHandler */
  /**
   * @typedef {Omit<Window, "confirm"> & {
   *   webkit?: { messageHandlers?: { kelvara?: MessageHandler } },
   *   __KELVARA_SETTINGS__?: unknown,
   *   confirm: (m?: unknown) => boolean | Promise<boolean>,
   * }} PageWindow
   */
  const page = /** @type {PageWindow} */ (window);

  const LABEL = __KELVARA_LABEL__;
  const TOKEN = __KELVARA_TOKEN__;
  const MEDIA_PORT = __KELVARA_MEDIA_PORT__;
  const MEDIA_TOKEN = __KELVARA_MEDIA_TOKEN__;

  // Taken now, so a page script that replaces them later never sees the token.
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const isView = ArrayBuffer.isView;
  const toTag = Object.prototype.toString;
  const handler = page.webkit && page.webkit.messageHandlers && page.webkit.messageHandlers.kelvara;
  const post =
    handler && typeof handler.postMessage === "function" ? handler.postMessage.bind(handler) : null;
  const send = typeof window.fetch === "function" ? window.fetch.bind(window) : null;
  const TOKEN_HEADER = "x-kelvara-token";

  /** @type {(v: unknown) => boolean} */
  const isBytes = (v) => isView(v) || toTag.call(v) === "[object ArrayBuffer]";

  /** @type {(value: unknown, cmd: string, seen: Set<object>) => void} */
  const checkNoBytes = (value, cmd, seen) => {
    if (value === null || typeof value !== "object") return;
    if (isBytes(value)) {
      throw new TypeError(
        "Command " + cmd + " got bytes inside its arguments; send them as the whole payload.",
      );
    }
    if (seen.has(value)) return;
    seen.add(value);
    for (const key of Object.keys(value)) checkNoBytes(/** @type {Record<string, unknown>} */ (value)[key], cmd, seen);
  };

  /** @type {(e: unknown) => string} */
  const reasonText = (e) => {
    if (typeof e === "string") return e;
    if (e && typeof (/** @type {{ message?: unknown }} */ (e).message) === "string") return /** @type {Error} */ (e).message;
    return String(e);
  };

  /** @type {(cmd: string, envelope: Envelope) => unknown} */
  const settle = (cmd, envelope) => {
    if (envelope && envelope.ok === true) return envelope.value;
    if (envelope && typeof envelope.error === "string") throw envelope.error;
    throw "Command " + cmd + " got no answer.";
  };

  /** @type {(reply: unknown) => Envelope} */
  const asEnvelope = (reply) => {
    if (typeof reply !== "string") return /** @type {Envelope} */ (reply);
    try {
      return parse(reply);
    } catch {
      return null;
    }
  };

  // A long text answer is held by the shell and taken in parts, two in
  // flight, so no single message is large.
  const TAKE = "__take";
  /** @type {(cmd: string, id: string, count: number) => Promise<string>} */
  const takeParts = (cmd, id, count) => {
    const parts = new Array(count);
    let next = 0;
    /** @type {() => Promise<void> | undefined} */
    const lane = () => {
      if (next >= count) return undefined;
      const i = next++;
      return Promise.resolve(/** @type {NonNullable<typeof post>} */ (post)(stringify({ token: TOKEN, cmd: TAKE, args: { take: id, part: i } }))).then(
        (reply) => {
          parts[i] = settle(cmd, asEnvelope(reply));
          return lane();
        },
      );
    };
    return Promise.all([lane(), lane()]).then(() => parts.join(""));
  };

  // Progress channels: a function-valued `onEvent` argument becomes an id.
  /** @type {Map<number, (m: unknown) => void>} */
  const channels = new Map();
  let nextChannel = 1;

  /** @type {(cmd: string, args?: InvokeArgs | null, opts?: InvokeOptions) => Promise<unknown>} */
  const invoke = (cmd, args, opts) => {
    if (args !== undefined && args !== null && isBytes(args)) {
      if (!send) return Promise.reject("Command " + cmd + " cannot send bytes here.");
      /** @type {Record<string, string>} */
      const headers = {};
      const given = (opts && opts.headers) || {};
      for (const name of Object.keys(given)) {
        if (name.toLowerCase() !== TOKEN_HEADER) headers[name] = given[name];
      }
      headers[TOKEN_HEADER] = TOKEN;
      let posted;
      try {
        posted = Promise.resolve(send("/__ipc/" + encode(cmd), { method: "POST", body: /** @type {BodyInit} */ (args), headers }));
      } catch (e) {
        return Promise.reject(reasonText(e));
      }
      return posted
        .then((response) => response.text())
        .then(
          (text) => {
            let envelope = null;
            try {
              envelope = parse(text);
            } catch {
              // not an envelope: settled below as no answer
            }
            return settle(cmd, envelope);
          },
          (e) => {
            throw reasonText(e);
          },
        );
    }

    /** @type {Record<string, unknown>} */
    let body = args === undefined || args === null ? {} : /** @type {Record<string, unknown>} */ (args);
    checkNoBytes(body, cmd, new Set());
    let channel = 0;
    if (typeof body.onEvent === "function") {
      channel = nextChannel++;
      channels.set(channel, /** @type {(m: unknown) => void} */ (body.onEvent));
      body = Object.assign({}, body, { onEvent: channel });
    }
    let sent;
    try {
      if (!post) throw "Command " + cmd + " has no shell to go to.";
      sent = Promise.resolve(post(stringify({ token: TOKEN, cmd, args: body })));
    } catch (e) {
      if (channel) channels.delete(channel);
      return Promise.reject(reasonText(e));
    }
    const answer = sent.then(
      (reply) => {
        const envelope = asEnvelope(reply);
        if (envelope && envelope.ok === true && typeof envelope.take === "string") {
          return takeParts(cmd, envelope.take, Number(envelope.parts)).catch((e) => {
            throw reasonText(e);
          });
        }
        return settle(cmd, envelope);
      },
      (e) => {
        throw reasonText(e);
      },
    );
    if (!channel) return answer;
    const drop = () => channels.delete(channel);
    answer.then(drop, drop);
    return answer;
  };

  /** @type {Map<string, { fn: (e: ShellEvent) => void }[]>} */
  const listeners = new Map();

  /** @type {ShellGlobal["listen"]} */
  const listen = (event, fn) => {
    const entry = { fn };
    let list = listeners.get(event);
    if (!list) listeners.set(event, (list = []));
    list.push(entry);
    return () => {
      const current = listeners.get(event);
      if (!current) return;
      const at = current.indexOf(entry);
      if (at >= 0) current.splice(at, 1);
      if (current.length === 0) listeners.delete(event);
    };
  };

  // A throwing handler must not stop the others; its error still reaches
  // the window's error hooks.
  /** @type {(fn: (arg: any) => void, arg: unknown) => void} */
  const call = (fn, arg) => {
    try {
      fn(arg);
    } catch (e) {
      setTimeout(() => {
        throw e;
      });
    }
  };

  /** @type {(m: Partial<ShellEvent> | null | undefined) => number} */
  const deliver = (m) => {
    if (!m || typeof m.event !== "string") return 0;
    const list = listeners.get(m.event);
    if (!list) return 0;
    const targets = list.slice();
    for (const entry of targets) call(entry.fn, { event: m.event, payload: m.payload });
    return targets.length;
  };

  /** @type {ShellGlobal["deliverChannel"]} */
  const deliverChannel = (id, m) => {
    const fn = channels.get(id);
    if (!fn) return 0;
    call(fn, m);
    return 1;
  };

  // The page's settings: this window's copy answers at once; every change
  // goes to the shell, which keeps the settings file. The promise settles
  // once the file holds the change.
  /** @type {Map<string, string>} */
  const items = new Map();
  const seed = /** @type {Record<string, unknown> | undefined} */ (page.__KELVARA_SETTINGS__);
  delete page.__KELVARA_SETTINGS__;
  if (seed && typeof seed === "object") {
    for (const key of Object.keys(seed)) {
      const text = seed[key];
      if (typeof text === "string") items.set(key, text);
    }
  }
  /** @type {(key: string, text: string | null) => Promise<void>} */
  const change = (key, text) => {
    if (text === null) items.delete(key);
    else items.set(key, text);
    return invoke("__settings", { changes: [{ key, text }] }).then(() => undefined);
  };
  const settings = Object.freeze(/** @type {NonNullable<ShellGlobal["settings"]>} */ ({
    get: (key) => {
      const text = items.get(String(key));
      return text === undefined ? null : text;
    },
    keys: () => Array.from(items.keys()),
    set: (key, text) => change(String(key), String(text)),
    remove: (key) => change(String(key), null),
  }));

  /** @type {(path: string) => string} */
  const assetUrl = (path) => "asset://localhost/" + encode(path);
  /** @type {(path: string) => string} */
  const mediaUrl = (path) =>
    "http://127.0.0.1:" + MEDIA_PORT + "/" + MEDIA_TOKEN + "/" + encode(path);

  Object.defineProperty(window, "__KELVARA__", {
    value: Object.freeze(/** @type {ShellGlobal} */ ({
      invoke,
      listen,
      deliver,
      deliverChannel,
      label: LABEL,
      assetUrl,
      mediaUrl,
      settings,
    })),
    writable: false,
    enumerable: false,
    configurable: false,
  });

  /** @type {(cmd: string, args?: InvokeArgs) => Promise<unknown>} */
  const quietly = (cmd, args) => {
    try {
      return invoke(cmd, args);
    } catch (e) {
      return Promise.reject(reasonText(e));
    }
  };

  // Links that leave the page open in the user's default application.
  const OPENED_SCHEMES = ["http:", "https:", "mailto:", "tel:"];
  const SVG = "http://www.w3.org/2000/svg";
  const XLINK = "http://www.w3.org/1999/xlink";

  /** @type {(node: Element | null) => { raw: string, target: string | null } | null} */
  const linkOf = (node) => {
    if (!node || node.nodeType !== 1) return null;
    const name = node.localName;
    if (node.namespaceURI === SVG) {
      if (name !== "a") return null;
      const raw = node.getAttribute("href") ?? node.getAttributeNS(XLINK, "href");
      return raw === null ? null : { raw, target: node.getAttribute("target") };
    }
    if ((name === "a" || name === "area") && node.hasAttribute("href")) {
      return { raw: /** @type {string} */ (node.getAttribute("href")), target: node.getAttribute("target") };
    }
    return null;
  };

  window.addEventListener("click", (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    let link = null;
    for (const node of /** @type {Element[]} */ (e.composedPath())) {
      link = linkOf(node);
      if (link) break;
    }
    if (!link) return;
    if (link.target !== "_blank" && !e.ctrlKey && !e.shiftKey) return;
    let url;
    try {
      url = new URL(link.raw, document.baseURI);
    } catch {
      return;
    }
    if (!OPENED_SCHEMES.includes(url.protocol)) return;
    e.preventDefault();
    quietly("plugin:opener|open_url", { url: url.href }).catch(() => {});
  });

  // Native dialogs in place of the page's alert and confirm.
  /** @type {(m: unknown) => string} */
  const text = (m) => (m === undefined ? "" : String(m));
  window.alert = (m) => {
    quietly("plugin:dialog|message", { message: text(m) }).catch(() => {});
  };
  // The answer comes later, so this confirm gives a promise of it.
  page.confirm = (m) =>
    quietly("plugin:dialog|message", { message: text(m), buttons: "OkCancel" }).then(
      (answer) => answer === "Ok",
      () => false,
    );

  // Header bars marked with data-drag-region move the window. A document's
  // content sits in a pane's page: a mark in there is the document's own.
  const INTERACTIVE = "a, button, input, select, textarea, [role=button], [contenteditable]";
  const DOCUMENT_CONTENT = ".page";
  window.addEventListener("mousedown", (e) => {
    if (e.button !== 0) return;
    let inRegion = false;
    for (const node of /** @type {Element[]} */ (e.composedPath())) {
      if (!node || node.nodeType !== 1) continue;
      if (node.matches(INTERACTIVE) || node.matches(DOCUMENT_CONTENT)) return;
      if (node.hasAttribute("data-drag-region")) inRegion = true;
    }
    if (!inRegion) return;
    e.preventDefault();
    const cmd = e.detail === 2 ? "internal_toggle_maximize" : "start_dragging";
    quietly("plugin:window|" + cmd).catch(() => {});
  });
})();
