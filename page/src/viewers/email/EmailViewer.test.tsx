import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../types";

const fake = installFakeShell("main");
const { StatsSinkContext, purgeViewState } = await import("../host");
const { default: EmailViewer } = await import("./EmailViewer");
const { parseEmail } = await import("./parse");

const doc: DocumentInfo = { path: "/home/ann/m.eml", name: "m.eml", ext: "eml", size: 1, modified: 1, isText: true };

// Stands in for the parsing worker: the real parser, in this thread.
class FakeWorker {
  onmessage: ((e: MessageEvent) => void) | null = null;
  onerror: ((e: Event) => void) | null = null;
  postMessage(bytes: ArrayBuffer) {
    parseEmail(bytes).then(
      (email) => this.onmessage?.({ data: { email } } as MessageEvent),
      (e: Error) => this.onmessage?.({ data: { error: e.message } } as MessageEvent),
    );
  }
  terminate() {}
}

const related = (html: string, headers = "From: Ann Example <ann@example.org>\r\nTo: bob@x\r\n") =>
  `${headers}Content-Type: multipart/mixed; boundary=m\r\n\r\n` +
  `--m\r\nContent-Type: multipart/related; boundary=r\r\n\r\n` +
  `--r\r\nContent-Type: text/html\r\n\r\n${html}\r\n` +
  `--r\r\nContent-Type: image/png\r\nContent-ID: <dot@x>\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n--r--\r\n` +
  `--m\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment\r\n\r\n%PDF-1.4 fake\r\n--m--\r\n`;

// The first parse loads the parser; a busy machine needs longer.
const PARSED = { timeout: 10_000 };
vi.setConfig({ testTimeout: 30_000 });

let lines: string[] = [];
let created: string[] = [];
let revoked: string[] = [];

function show(message: string, strict = false) {
  vi.stubGlobal("fetch", async () => new Response(new TextEncoder().encode(message)));
  const onOpenPath = vi.fn();
  const ui = (
    <StatsSinkContext.Provider value={(_, l) => (lines = l)}>
      <EmailViewer doc={doc} zoom={1} onOpenPath={onOpenPath} />
    </StatsSinkContext.Provider>
  );
  return { ...render(strict ? <StrictMode>{ui}</StrictMode> : ui), onOpenPath };
}

const body = () => document.querySelector(".mail-host")!.shadowRoot!;
// The shown body: in the shadow root, or once pictures are asked for, in its frame.
const frame = () => document.querySelector<HTMLIFrameElement>(".mail-host > iframe.mail-frame");
const shownBody = () => frame()?.contentDocument ?? body();
const banner = () => screen.queryByText(/Pictures from the web are hidden/);

beforeEach(() => {
  created = [];
  revoked = [];
  vi.stubGlobal("Worker", FakeWorker);
  vi.stubGlobal(
    "URL",
    Object.assign(URL, {
      createObjectURL: () => {
        const url = `blob:kelvara://localhost/${created.length}`;
        created.push(url);
        return url;
      },
      revokeObjectURL: (url: string) => revoked.push(url),
    }),
  );
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  fake.reset();
  purgeViewState(doc.path);
});

describe("the email viewer", () => {
  it("holds pictures from the web until Show pictures, and maps the message's own", async () => {
    const user = userEvent.setup();
    show(related(`<p><img src="cid:dot@x"><img src="https://127.0.0.1:9/x.png"></p>`));
    await waitFor(() => expect(banner()).not.toBeNull(), PARSED);
    const [own, held] = body().querySelectorAll("img");
    expect(own.getAttribute("src")).toBe(created[0]);
    expect(held.className).toBe("mail-held");
    expect(held.hasAttribute("src")).toBe(false);
    await user.click(screen.getByRole("button", { name: "Show pictures" }));
    expect(banner()).toBeNull();
    // The page takes no web pictures: they load in a frame with a policy of its own.
    expect(frame()!.getAttribute("src")).toBe("/pictures-frame.html");
    expect(frame()!.getAttribute("sandbox")).toBe("allow-same-origin allow-scripts");
    frame()!.dispatchEvent(new Event("load"));
    await waitFor(() =>
      expect(shownBody().querySelectorAll("img")[1]?.getAttribute("src")).toBe("https://127.0.0.1:9/x.png"),
    );
  });

  it("shows no banner when nothing is held", async () => {
    show(related(`<p>Only text</p>`));
    await waitFor(() => expect(body().textContent).toContain("Only text"), PARSED);
    expect(banner()).toBeNull();
  });

  it("heads the message: no subject, empty rows hidden, attachments counted", async () => {
    show(related("<p>x</p>", "From: Ann Example <ann@example.org>\r\nTo: undisclosed-recipients:;\r\n"));
    expect(await screen.findByRole("heading", { name: "(No subject)" }, PARSED)).toBeInTheDocument();
    expect(screen.getByText("From").nextSibling).toHaveTextContent("Ann Example <ann@example.org>");
    expect(screen.queryByText("To")).toBeNull();
    expect(screen.queryByText("Cc")).toBeNull();
    expect(screen.getByRole("button", { name: /application\/pdf/ })).toHaveTextContent("13 bytes");
    expect(lines).toEqual(["1 attachment"]);
  });

  it("shows bidirectional controls in the subject, the headers and attachment names as visible marks", async () => {
    const rlo = "\u202E";
    show(
      `Subject: =?utf-8?B?${btoa(unescape(encodeURIComponent(`Pay ${rlo}fdp.exe`)))}?=\r\n` +
        `From: =?utf-8?B?${btoa(unescape(encodeURIComponent(`Ann${rlo}gro`)))}?= <ann@example.org>\r\n` +
        'Content-Type: multipart/mixed; boundary="b"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nx\r\n--b\r\n' +
        `Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename*=utf-8''invoice%E2%80%AEfdp.exe\r\n\r\nzz\r\n--b--\r\n`,
    );
    expect(await screen.findByRole("heading", { name: "Pay <U+202E>fdp.exe" }, PARSED)).toBeInTheDocument();
    expect(screen.getByText("From").nextSibling).toHaveTextContent("Ann<U+202E>gro <ann@example.org>");
    expect(screen.getByRole("button", { name: /invoice<U\+202E>fdp\.exe/ })).toBeInTheDocument();
  });

  it("cuts a body past the bound, with its sentence", async () => {
    const { MAX_BODY_CHARS, BODY_CUT } = await import("./body");
    show(`Subject: Long\r\nContent-Type: text/plain\r\n\r\n${"a".repeat(MAX_BODY_CHARS + 10)}\r\n`);
    expect(await screen.findByText(BODY_CUT, {}, PARSED)).toBeInTheDocument();
    await waitFor(
      () => expect(body().querySelector("pre.mail-text")?.textContent).toHaveLength(MAX_BODY_CHARS),
      PARSED,
    );
  });

  it("shows a text-only message as its text", async () => {
    show("Subject: Plain\r\n\r\nFirst line\r\n    indented\r\n");
    await waitFor(
      () => expect(body().querySelector("pre.mail-text")?.textContent).toBe("First line\n    indented\n"),
      PARSED,
    );
  });

  it("attaches one shadow root under StrictMode and revokes every object URL once", async () => {
    const user = userEvent.setup();
    const attach = vi.spyOn(Element.prototype, "attachShadow");
    const { unmount } = show(related(`<img src="cid:dot@x"><img src="https://127.0.0.1:9/x.png">`), true);
    await waitFor(() => expect(banner()).not.toBeNull(), PARSED);
    await user.click(screen.getByRole("button", { name: "Show pictures" }));
    frame()!.dispatchEvent(new Event("load"));
    await waitFor(() => expect(shownBody().querySelector("img")).not.toBeNull());
    const shown = shownBody().querySelector("img")!.getAttribute("src")!;
    expect(revoked).not.toContain(shown);
    unmount();
    expect(attach).toHaveBeenCalledTimes(1);
    expect([...revoked].sort()).toEqual([...created].sort());
    attach.mockRestore();
  });

  it("says why a message cannot be read", async () => {
    show(`Subject: Big\r\n${"X-Pad: " + "a".repeat(3 * 1024 * 1024)}\r\n\r\nbody\r\n`);
    expect(
      await screen.findByText(
        "This email could not be read. Maximum header size of 2097152 bytes exceeded",
        {},
        PARSED,
      ),
    ).toBeInTheDocument();
  });

  it("opens an attachment through save_part, and says when that fails", async () => {
    const user = userEvent.setup();
    fake.answer("save_part", "/run/parts/1-0/attachment.pdf");
    const { onOpenPath } = show(related("<p>x</p>"));
    await user.click(await screen.findByRole("button", { name: /application\/pdf/ }, PARSED));
    await waitFor(() => expect(onOpenPath).toHaveBeenCalledWith("/run/parts/1-0/attachment.pdf"));
    const [call] = fake.callsOf("save_part");
    expect(call.opts).toEqual({ headers: { "x-name": "attachment.pdf" } });
    expect(new TextDecoder().decode(call.args as ArrayBuffer)).toBe("%PDF-1.4 fake");

    fake.fail("save_part", "Could not save the file. No space left on device (os error 28)");
    await user.click(screen.getByRole("button", { name: /application\/pdf/ }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Could not open the attachment. Could not save the file. No space left on device (os error 28)",
    );
    await act(async () => {});
  });
});
