import { describe, expect, it } from "vitest";
import { grammars } from "./grammars";
import { codeExtensions, fenceLanguage, grammarIds, languageFor } from "./languages";

describe("language tables", () => {
  it("claims 99 extensions and has a grammar module for each of the 66 languages", () => {
    expect(new Set(codeExtensions).size).toBe(99);
    expect(grammarIds.size).toBe(66);
    expect(Object.keys(grammars).sort()).toEqual([...grammarIds].sort());
  });

  it.each([
    ["JS", "javascript"],
    ["h", "c"],
    ["mm", "objective-c"],
    ["gradle", "groovy"],
    ["ndjson", "jsonl"],
    ["", undefined],
    ["txt", undefined],
  ])("languageFor(%j) is %s", (ext, expected) => {
    expect(languageFor(ext)).toBe(expected);
  });

  it.each([
    ["Dockerfile", "docker"],
    ["DOCKERFILE", "docker"],
    [" Py3 ", "python"],
    ["c++", "cpp"],
    ["c#", "csharp"],
    ["objc", "objective-c"],
    ["hxx", "cpp"],
    ["sql", "sql"],
    ["nginx", "nginx"],
    ["svg", "xml"],
    ["markdown", undefined],
    ["text", undefined],
    ["", undefined],
  ])("fenceLanguage(%j) is %s", (name, expected) => {
    expect(fenceLanguage(name)).toBe(expected);
  });
});
