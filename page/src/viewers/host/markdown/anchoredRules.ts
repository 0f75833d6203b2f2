// marked's block rules are "^"-anchored expressions. WebKit's engine retries
// those at every offset of the remaining text, which makes parsing quadratic.
// A sticky copy is tried at the start only, with the same matches. Inline
// rules stay as they are: they see one paragraph at a time, and in WebKit the
// sticky subclass is slower on such short texts.
//
// Two rules stay slow even so, and get a cheap test that answers "no match"
// only where the rule cannot match: the setext heading, tried on every
// paragraph, and the inline link, tried at every place in a paragraph.
import { Lexer } from "marked";

class Anchored extends RegExp {
  exec(text: string): RegExpExecArray | null {
    this.lastIndex = 0;
    return super.exec(text);
  }
}

// A setext heading's text runs up to its underline without crossing a blank
// line, so without an underline line before the first blank line there is none.
const blankLine = /\n\s*?\n/;
const underline = /\n {0,3}(?:=+|-+) *(?:\n|$)/;

class SetextHeading extends Anchored {
  exec(text: string): RegExpExecArray | null {
    const blank = text.search(blankLine);
    if (!underline.test(blank < 0 ? text : text.slice(0, blank))) return null;
    return super.exec(text);
  }
}

// Links and pictures start with "[" or "![".
class BracketStart extends RegExp {
  exec(text: string): RegExpExecArray | null {
    const first = text.charCodeAt(0);
    if (first !== 0x5b && !(first === 0x21 && text.charCodeAt(1) === 0x5b)) return null;
    return super.exec(text);
  }
}

/** Whether "|" splits the whole expression, so "^" anchors only its first branch. */
export function hasTopLevelBranch(source: string): boolean {
  let depth = 0;
  let inClass = false;
  for (let i = 0; i < source.length; i++) {
    const c = source[i];
    if (c === "\\") i++;
    else if (inClass) inClass = c !== "]";
    else if (c === "[") inClass = true;
    else if (c === "(") depth++;
    else if (c === ")") depth--;
    else if (c === "|" && depth === 0) return true;
  }
  return false;
}

function anchorable(rule: unknown): rule is RegExp {
  return (
    rule instanceof RegExp &&
    !(rule instanceof Anchored) &&
    rule.source.startsWith("^") &&
    !/[gmy]/.test(rule.flags) &&
    !hasTopLevelBranch(rule.source)
  );
}

type RuleSets = Record<string, Record<string, unknown>>;

/**
 * Replaces marked's anchored block rules by sticky ones, and its inline link
 * rules by ones that first look at the start; answers how many block rules.
 */
export function anchorBlockRules(): number {
  let replaced = 0;
  for (const set of Object.values(Lexer.rules.block as unknown as RuleSets)) {
    for (const [key, rule] of Object.entries(set)) {
      if (!anchorable(rule)) continue;
      const Rule = key.startsWith("lheading") ? SetextHeading : Anchored;
      set[key] = new Rule(rule.source, rule.flags + "y");
      replaced++;
    }
  }
  for (const set of Object.values(Lexer.rules.inline as unknown as RuleSets)) {
    const rule = set.link;
    if (rule instanceof RegExp && !(rule instanceof BracketStart) && rule.source.startsWith("^!?\\[")) {
      set.link = new BracketStart(rule.source, rule.flags);
    }
  }
  return replaced;
}
