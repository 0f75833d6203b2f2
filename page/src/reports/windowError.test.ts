import { afterEach, describe, expect, it } from "vitest";
import { chunkIdsByFile, ownPageOrigin, parseStackFrames } from "./windowError";

const INDEX = "kelvara://localhost/assets/index-1a2b.js";
const web = "web:javascript";

afterEach(() => {
  delete (globalThis as { _posthogChunkIds?: unknown })._posthogChunkIds;
});

describe("parseStackFrames", () => {
  it.each([
    { name: "no stack", stack: undefined, frames: [] },
    { name: "an empty stack", stack: "", frames: [] },
    {
      name: "a module chunk with an anonymous function, native code and global code",
      stack: [`boom@${INDEX}:12:34`, `@${INDEX}:1:2`, "map@[native code]", `global code@${INDEX}:3:4`].join("\n"),
      frames: [
        { platform: web, filename: INDEX, function: "global code", in_app: true, lineno: 3, colno: 4 },
        { platform: web, filename: "[native code]", function: "map", in_app: false },
        { platform: web, filename: INDEX, function: "?", in_app: true, lineno: 1, colno: 2 },
        { platform: web, filename: INDEX, function: "boom", in_app: true, lineno: 12, colno: 34 },
      ],
    },
    {
      name: "a worker and a library inside the page",
      stack: [
        "parse@kelvara://localhost/assets/node_modules/lib-9f.js:7:8",
        "onmessage@kelvara://localhost/assets/worker-5c.js:20:1",
      ].join("\n"),
      frames: [
        {
          platform: web,
          filename: "kelvara://localhost/assets/worker-5c.js",
          function: "onmessage",
          in_app: true,
          lineno: 20,
          colno: 1,
        },
        {
          platform: web,
          filename: "kelvara://localhost/assets/node_modules/lib-9f.js",
          function: "parse",
          in_app: false,
          lineno: 7,
          colno: 8,
        },
      ],
    },
  ])("$name", ({ stack, frames }) => {
    expect(parseStackFrames(stack)).toEqual(frames);
  });

  it("adds the chunk id of the frame's file", () => {
    (globalThis as { _posthogChunkIds?: unknown })._posthogChunkIds = { [`Error\n@${INDEX}:1:1`]: "chunk-7" };
    const [outer, inner] = parseStackFrames(`f@${INDEX}:9:9\ng@https://elsewhere.example/x.js:1:1`);
    expect(outer).not.toHaveProperty("chunk_id");
    expect(inner).toMatchObject({ filename: INDEX, chunk_id: "chunk-7" });
  });
});

describe("ownPageOrigin", () => {
  it.each([
    [INDEX, false, true],
    ["http://localhost/assets/a.js", false, true],
    ["https://localhost/assets/a.js", false, true],
    ["http://localhost:1420/src/main.tsx", true, true],
    ["http://localhost:1420/src/main.tsx", false, false],
    ["https://elsewhere.example/a.js", true, false],
    ["kelvara://localhostevil/a.js", false, false],
    ["blob:kelvara://localhost/5e0c", false, false],
    ["[native code]", true, false],
  ])("%s (dev %s) → %s", (file, dev, own) => {
    expect(ownPageOrigin(file, dev)).toBe(own);
  });
});

describe("chunkIdsByFile", () => {
  it("maps each file to its chunk id, the later entry winning", () => {
    const ids = {
      [`Error\n@${INDEX}:1:1`]: "first",
      "Error\n@kelvara://localhost/assets/pdf-3d.js:1:1": "pdf",
      [`Error\nf@${INDEX}:2:2`]: "second",
    };
    expect(Object.fromEntries(chunkIdsByFile(ids))).toEqual({
      [INDEX]: "second",
      "kelvara://localhost/assets/pdf-3d.js": "pdf",
    });
  });

  it("is empty without the global", () => {
    expect(chunkIdsByFile().size).toBe(0);
  });
});
