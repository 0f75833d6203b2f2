import { readFileSync } from "node:fs";
import { join } from "node:path";
import { Lexer } from "marked";
import { describe, expect, it } from "vitest";
import { anchorBlockRules, hasTopLevelBranch } from "./anchoredRules";
import { renderMarkdown } from "./render";

// Real READMEs of installed packages, and a sample of the block forms whose
// rules the patch replaces.
const readmes = ["marked", "dompurify", "react", "vite", "@testing-library/react"].map((name) =>
  readFileSync(join(process.cwd(), "node_modules", name, "README.md"), "utf8"),
);
const sample = `Title
=====

Sub
---

- - -
***
 _ _ _
---x

> quote
> > nested
lazy line

<div>
*html* block
</div>

<!-- comment -->

| a | b |
|:--|--:|
| 1 | 2 |
| 3 |

1. one
2. two
   - [ ] task
   - [x] done

    indented code

\`\`\`js
let x = 1;
\`\`\`

[ref]: https://example.org "T"
Paragraph with [ref] and <b>tag</b>
and a second line, *em* **strong** ***both*** _u_ ~~del~~ \\* \`code\` and \`\`a \` b\`\`,
<https://auto.link> www.example.org a@b.org ![pic](x.png "t") [l](<a b> 'q')
hard break  
end.

Two lines
of heading  
===  

Not a heading

===
and text
 
---

Tab	
-
! [no link](x) \\[escaped](y) x![p](q)[r](s)
`;

type RuleSets = Record<string, Record<string, unknown>>;

const ruleSets = () => Object.values(Lexer.rules.block as unknown as RuleSets);

describe("anchored rules", () => {
  it.each([
    ["^a|b", true],
    ["^(?:a|b)c", false],
    ["^[|(]x", false],
    ["^\\|x", false],
    ["^a(?:b)|c", true],
  ])("%s branches at the top: %s", (source, expected) => {
    expect(hasTopLevelBranch(source)).toBe(expected);
  });

  it("replaced every wholly anchored block rule when the module loaded", () => {
    expect(anchorBlockRules()).toBe(0);
    const sticky = ruleSets().flatMap((set) => Object.values(set).filter((r) => r instanceof RegExp && r.sticky));
    expect(sticky).toHaveLength(39);
    const left = ruleSets().flatMap((set) =>
      Object.values(set).filter(
        (r) =>
          r instanceof RegExp && r.source.startsWith("^") && !/[gmy]/.test(r.flags) && !hasTopLevelBranch(r.source),
      ),
    );
    expect(left).toEqual([]);
  });

  it("give the same HTML as the original rules", () => {
    const sets = ruleSets();
    const corpus = [...readmes, sample];
    const withPatch = corpus.map((text) => renderMarkdown(text, "/d", { localPictures: true }));
    // Put plain copies of the original expressions back for the comparison run.
    const all = [...sets, ...Object.values(Lexer.rules.inline as unknown as RuleSets)];
    const saved = all.map((set) => ({ ...set }));
    for (const set of all) {
      for (const [key, rule] of Object.entries(set)) {
        if (rule instanceof RegExp && rule.constructor !== RegExp) {
          set[key] = new RegExp(rule.source, rule.flags.replace("y", ""));
        }
      }
    }
    try {
      const without = corpus.map((text) => renderMarkdown(text, "/d", { localPictures: true }));
      expect(withPatch).toEqual(without);
    } finally {
      all.forEach((set, i) => Object.assign(set, saved[i]));
    }
  });
});
