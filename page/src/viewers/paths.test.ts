import { describe, expect, it } from "vitest";
import { dirname, isAbsoluteUrl, resolvePath, tildePath } from "./paths";

describe("path helpers", () => {
  it.each([
    ["/a.txt", "/"],
    ["a.txt", ""],
    ["C:\\docs\\a.txt", "C:\\docs"],
    ["/home/ann/b/c.md", "/home/ann/b"],
  ])("dirname(%s) = %s", (path, folder) => expect(dirname(path)).toBe(folder));

  it.each([
    ["/home/ann/docs/a.txt", "~/docs"],
    ["/home/ann/a.txt", "~"],
    ["/Users/b/x/y", "~/x"],
    ["/homework/a.txt", "/homework"],
    ["/srv/home/ann/a.txt", "/srv/home/ann"],
  ])("tildePath(%s) = %s", (path, shown) => expect(tildePath(path)).toBe(shown));

  it.each([
    ["https://x", true],
    ["//h", true],
    ["mailto:a@b", true],
    ["Svn+SSH://h", true],
    ["C:\\docs", true],
    ["a/b", false],
    ["1x:", false],
    ["#top", false],
  ])("isAbsoluteUrl(%s) = %s", (text, absolute) => expect(isAbsoluteUrl(text)).toBe(absolute));

  it.each([
    ["/home/ann/notes", "img/a%20b.png#top", "/home/ann/notes/img/a b.png"],
    ["/home/ann/notes", "../../../x.png", "/x.png"],
    ["/home/ann/notes", "../../../../../x.png", "/x.png"],
    ["C:\\docs", "pic.png", "C:\\docs\\pic.png"],
    ["C:\\docs", "..\\..\\pic.png", "C:\\pic.png"],
    ["/home/ann", "/etc/hosts", "/etc/hosts"],
    ["/home/ann", "C:/x", "C:/x"],
    ["/home/ann", "a%ZZb", "/home/ann/a%ZZb"],
    ["/home/ann", "x?q#h", "/home/ann/x"],
    ["/home/ann", "a%2Fb", "/home/ann/a%2Fb"],
    ["/home/ann", "./a//b/./c", "/home/ann/a/b/c"],
    ["docs", "../..", "docs"],
    ["/", "..", "/"],
  ])("resolvePath(%s, %s) = %s", (folder, link, path) => expect(resolvePath(folder, link)).toBe(path));
});
