import { describe, expect, it } from "vitest";
import type { DocumentInfo } from "../../viewers/types";
import { clearBannerSetBefore, noBanner, setBanner, type BannerState } from "./banner";
import { upsertDocument } from "./documents";
import { fileName } from "./fileName";
import { openPaths, type OpenFlowHost } from "./openFlow";
import { mergeRecent } from "./recent";

const info = (path: string): DocumentInfo => ({
  path,
  name: fileName(path),
  ext: "txt",
  size: 1,
  modified: 1,
  isText: true,
});
const MISSING = "Could not open the file. No such file or directory (os error 2)";

// A frame over plain values; stat answers only when the test releases it.
function world(open: string[] = []) {
  let documents: DocumentInfo[] = open.map(info);
  let banner: BannerState = noBanner;
  let recent: string[] = [...open];
  const shown: string[] = [];
  const stats: string[] = [];
  const prepared: string[] = [];
  // Each path started on by name, with whether its facts were still being asked for then.
  const expected: string[] = [];
  const waiting: { path: string; release: () => void }[] = [];
  const host: OpenFlowHost = {
    documents: () => documents,
    stat: (path) => {
      stats.push(path);
      return new Promise((resolve, reject) => {
        waiting.push({ path, release: () => (path.includes("bad") ? reject(MISSING) : resolve(info(path))) });
      });
    },
    expect: (path) => expected.push(`${path}${waiting.some((x) => x.path === path) ? " while asked" : ""}`),
    prepare: (doc) => prepared.push(doc.path),
    add: (doc) => (documents = upsertDocument(documents, doc)),
    bannerSeq: () => banner.seq,
    failed: (text) => (banner = setBanner(banner, text)),
    succeeded: (since) => (banner = clearBannerSetBefore(banner, since)),
    show: (path) => shown.push(path),
    opened: (paths) => (recent = mergeRecent(paths, recent)),
  };
  // Answers the pending stat calls one at a time, oldest first, until all calls are done.
  const settle = async () => {
    for (let i = 0; i < 20; i++) {
      await new Promise((r) => setTimeout(r, 0));
      waiting.shift()?.release();
    }
  };
  return {
    host,
    stats,
    shown,
    prepared,
    expected,
    settle,
    get documents() {
      return documents.map((d) => d.path);
    },
    get banner() {
      return banner.text;
    },
    get recent() {
      return recent;
    },
  };
}

async function run(w: ReturnType<typeof world>, paths: string[]) {
  const call = openPaths(w.host, paths);
  await w.settle();
  return call;
}

describe("openPaths", () => {
  it("[ok1, bad, ok2] opens both good paths, shows ok1 and keeps the failure on the banner", async () => {
    const w = world();
    await expect(run(w, ["/f/ok1.txt", "/f/bad.txt", "/f/ok2.txt"])).resolves.toEqual(["/f/ok1.txt", "/f/ok2.txt"]);
    expect(w.documents).toEqual(["/f/ok1.txt", "/f/ok2.txt"]);
    expect(w.shown).toEqual(["/f/ok1.txt"]);
    // Only the document to be shown is started on early.
    expect(w.prepared).toEqual(["/f/ok1.txt"]);
    expect(w.expected).toEqual(["/f/ok1.txt while asked"]);
    expect(w.banner).toBe(`bad.txt: ${MISSING}`);
    expect(w.recent).toEqual(["/f/ok1.txt", "/f/ok2.txt"]);
  });

  it("a later call's success clears an earlier call's banner; a lone failure changes nothing else", async () => {
    const w = world(["/f/x.txt"]);
    await run(w, ["/f/bad.txt"]);
    expect([w.banner, w.shown, w.recent]).toEqual([`bad.txt: ${MISSING}`, [], ["/f/x.txt"]]);
    await run(w, ["/f/ok.txt"]);
    expect(w.banner).toBeNull();
  });

  it("an already open path sends no command, is shown, moves to the head of recent and is not prepared", async () => {
    const w = world(["/f/a.txt", "/f/b.txt"]);
    await run(w, ["/f/b.txt", "/f/c.txt"]);
    expect(w.stats).toEqual(["/f/c.txt"]);
    expect([w.prepared, w.expected]).toEqual([[], []]);
    expect(w.shown).toEqual(["/f/b.txt"]);
    expect(w.recent).toEqual(["/f/b.txt", "/f/c.txt", "/f/a.txt"]);
  });

  it("the same path twice in one call is asked and listed once", async () => {
    const w = world();
    await run(w, ["/f/a.txt", "/f/a.txt"]);
    expect(w.stats).toEqual(["/f/a.txt"]);
    expect(w.recent).toEqual(["/f/a.txt"]);
  });

  it("two interleaved calls with overlapping paths open each path once", async () => {
    const w = world();
    const calls = Promise.all([
      openPaths(w.host, ["/f/a.txt", "/f/b.txt"]),
      openPaths(w.host, ["/f/b.txt", "/f/a.txt"]),
    ]);
    await w.settle();
    await calls;
    expect(w.documents.sort()).toEqual(["/f/a.txt", "/f/b.txt"]);
  });
});
