import { describe, expect, it } from "vitest";
import { splitFrontMatter } from "./frontMatter";
import { renderMarkdown } from "../host/markdown/render";
import { createSlugger } from "../host/markdown/slug";

function rendered(text: string, folder = "/home/ann/notes", localPictures = true): HTMLElement {
  const box = document.createElement("div");
  box.append(renderMarkdown(text, folder, { localPictures }));
  return box;
}

const ids = (text: string) => [...rendered(text).querySelectorAll("[id]")].map((el) => `${el.localName}#${el.id}`);

describe("heading ids", () => {
  it.each([
    [
      ["Intro", "Intro", "Intro!"],
      ["intro", "intro-1", "intro-2"],
    ],
    [
      ["Intro", "Intro", "Intro 1"],
      ["intro", "intro-1", "intro-1-1"],
    ],
    [
      ["!!!", ""],
      ["section", "section-1"],
    ],
    [
      ["Übersicht", "Intro *x* `c` <b>y</b>"],
      ["übersicht", "intro-x-c-y"],
    ],
  ])("slugs of %j", (texts, expected) => {
    const slug = createSlugger();
    expect(texts.map(slug)).toEqual(expected);
  });

  it("survive cleaning, also those DOMPurify would drop, and only on headings", () => {
    expect(ids("# Name\n\n## Links\n\n### Intro\n\nSetext\n---\n")).toEqual([
      "h1#name",
      "h2#links",
      "h3#intro",
      "h2#setext",
    ]);
    const written = rendered(`<p data-kv-slug="x">p</p>\n\n## A`);
    expect(written.querySelector("p")?.hasAttribute("id")).toBe(false);
    expect(written.querySelector("[data-kv-slug]")).toBeNull();
  });

  it("start afresh for every document", () => {
    expect(ids("# A")).toEqual(["h1#a"]);
    expect(ids("# A")).toEqual(["h1#a"]);
  });
});

describe("splitFrontMatter", () => {
  it.each([
    ["---\ntitle: a\n---\nbody", "title: a", "body"],
    ["---\r\ntitle: a\r\n---\r\nbody", "title: a", "body"],
    ["---\ntitle: a\n...\nbody", "title: a", "body"],
    ["---\ntitle: a\n---\t \nbody", "title: a", "body"],
    ["---\ntitle: a\n---", "title: a", ""],
    ["---\n\n---\nbody", "", "body"],
    ["---\n---\nbody", undefined, "---\n---\nbody"],
    ["---\ntitle: a\nbody", undefined, "---\ntitle: a\nbody"],
    ["--- x\ntitle: a\n---\nbody", undefined, "--- x\ntitle: a\n---\nbody"],
    ["---\na\n--- not\n---\nbody", "a\n--- not", "body"],
  ])("%j", (text, front, body) => {
    expect(splitFrontMatter(text)).toEqual({ front, body });
  });
});

describe("renderMarkdown", () => {
  it("resolves relative pictures to local files inside the shell only", () => {
    const md = "![a](./img/a.png) ![s](../shared/s%20p.png)";
    const inside = [...rendered(md).querySelectorAll("img")].map((img) => img.getAttribute("src"));
    expect(inside).toEqual([
      "asset://localhost/" + encodeURIComponent("/home/ann/notes/img/a.png"),
      "asset://localhost/" + encodeURIComponent("/home/ann/shared/s p.png"),
    ]);
    expect(rendered(md, "/home/ann/notes", false).querySelector("img")?.getAttribute("src")).toBe("./img/a.png");
  });

  it("holds remote pictures and drops local-file addresses the document wrote itself", () => {
    const box = rendered(
      `![chart](https://127.0.0.1:8443/b.png)\n\n<img src="asset://localhost/%2Fetc%2Fpasswd" alt="p">`,
    );
    expect(box.querySelector(".held-picture")?.textContent).toBe("chart");
    expect(box.innerHTML).not.toContain("127.0.0.1");
    expect(box.innerHTML).not.toContain("passwd");
  });

  it("removes what could restyle, cover or act in the program", () => {
    const box = rendered(
      "<style>body{display:none}</style>\n\n" +
        "<div popover id=p>cover</div><button popovertarget=p>b</button>\n\n" +
        `<form action="https://e.org"><input type=text><select></select><textarea></textarea></form>\n\n` +
        "<dialog open>d</dialog>\n\ntext",
    );
    expect(box.querySelector("style, button, form, input, select, textarea, dialog, [popover]")).toBeNull();
    expect(box.textContent).toContain("text");
  });

  it("keeps task boxes, unusable", () => {
    const boxes = rendered("- [x] done\n- [ ] todo\n\n<input type=checkbox>").querySelectorAll("input");
    expect(boxes).toHaveLength(2);
    expect([...boxes].map((b) => [b.type, b.disabled, b.checked])).toEqual([
      ["checkbox", true, true],
      ["checkbox", true, false],
    ]);
  });

  it("renders GitHub tables and fences with their language", () => {
    const box = rendered("| a | b |\n|---|---|\n| 1 | 2 |\n\n```ts\nlet x = 1;\n```\n");
    expect(box.querySelectorAll("td")).toHaveLength(2);
    expect(box.querySelector("pre > code")?.className).toBe("language-ts");
  });
});

describe("text direction", () => {
  it("lets each block take its direction from its own text, and keeps the author's", () => {
    const box = rendered('# عنوان\n\nשלום.\n\n- a\n\n> b\n\n| c |\n|---|\n| d |\n\n<p dir="ltr">e</p>\n\n    code\n');
    const dirs = [...box.querySelectorAll("h1, p, li, blockquote, th, td, pre")].map(
      (el) => `${el.localName}:${el.getAttribute("dir")}`,
    );
    expect(dirs).toEqual([
      "h1:auto",
      "p:auto",
      "li:auto",
      "blockquote:auto",
      "p:auto",
      "th:auto",
      "td:auto",
      "p:ltr",
      "pre:null",
    ]);
  });
});
