// @vitest-environment node
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  attachmentBytes,
  attachmentLabel,
  attachmentName,
  dateLine,
  formatAddresses,
  listedAttachments,
  type Attachment,
} from "./message";
import { parseEmail } from "./parse";

describe("formatAddresses", () => {
  it.each([
    [{ name: "Ann Example", address: "ann@example.org" }, "Ann Example <ann@example.org>"],
    [[{ address: "bob@x", name: "" }], "bob@x"],
    [
      [
        {
          name: "Team",
          group: [
            { address: "bob@x", name: "" },
            { address: "carl@x", name: "Carl" },
          ],
        },
        { address: "dave@x", name: "" },
      ],
      "bob@x, Carl <carl@x>, dave@x",
    ],
    [[{ name: "undisclosed-recipients", group: [] }], ""],
    [undefined, ""],
    [[{ name: "", address: "" }], ""],
  ])("%j reads %j", (value, text) => expect(formatAddresses(value as never)).toBe(text));
});

describe("dateLine", () => {
  const format = new Intl.DateTimeFormat("en-US", { dateStyle: "full", timeStyle: "short", timeZone: "UTC" });
  it.each([
    ["2024-01-02T09:30:00.000Z", "Tuesday, January 2, 2024 at 9:30 AM"],
    ["sometime last week", "sometime last week"],
    [undefined, ""],
  ])("%s shows as %s", (date, line) => expect(dateLine(date, format)).toBe(line));
});

describe("attachment names", () => {
  const part = (filename: string | null, mimeType: string) =>
    ({ filename, mimeType, content: new ArrayBuffer(1), disposition: "attachment" }) as Attachment;
  it.each([
    [part("report.pdf", "application/pdf"), "report.pdf", "report.pdf"],
    [part(null, "application/pdf"), "application/pdf", "attachment.pdf"],
    [part(null, "weird"), "weird", "attachment.bin"],
    [part(null, "message/rfc822"), "message/rfc822", "attachment.eml"],
  ])("%#: labelled %s, saved as %s", (a, label, name) => {
    expect(attachmentLabel(a)).toBe(label);
    expect(attachmentName(a)).toBe(name);
  });
});

describe("a generated message's attachments", () => {
  let dir = "";
  beforeAll(() => {
    dir = mkdtempSync(join(tmpdir(), "kelvara-mail-"));
    const maker = fileURLToPath(new URL("../../../../tests/fixtures/containers/make.py", import.meta.url));
    execFileSync("python3", [maker, dir]);
  }, 120_000);
  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  it("lists all but the related pictures, and saves calendar bytes as they came", async () => {
    const bytes = readFileSync(join(dir, "parts.eml"));
    const email = await parseEmail(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
    const listed = listedAttachments(email);
    expect(listed.map((a) => [a.contentId ?? null, attachmentLabel(a)])).toEqual([
      ["<inline@x>", "image/png"],
      [null, "application/pdf"],
      [null, "application/weird"],
      [null, "invite.ics"],
    ]);
    const ics = listed[3];
    expect(ics.content).toBeInstanceOf(Uint8Array);
    expect(attachmentBytes(ics)).toBe(ics.content);
    expect(new TextDecoder().decode(attachmentBytes(ics))).toMatch(/^BEGIN:VCALENDAR/);
    expect(attachmentBytes(listed[1])).toBeInstanceOf(ArrayBuffer);
    expect(attachmentBytes(listed[1]).byteLength).toBe(13);
  });
});
