// marked's block rules are "^"-anchored expressions. WebKit's engine retries
// those at every offset of the remaining text, which makes parsing quadratic.
// A sticky copy is tried at the start only, with the same matches. Inline
// rules stay as they are: they see one paragraph at a time, and in WebKit the
// sticky subclass is slower on such short texts.
import { Lexer } from "marked";

class Anchored extends RegExp {
  exec(text: string): RegExpExecArray | null {
    this.lastIndex = 0;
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

/** Replaces marked's anchored block rules by sticky ones; answers how many. */
export function anchorBlockRules(): number {
  let replaced = 0;
  const sets = Lexer.rules.block as unknown as Record<string, Record<string, unknown>>;
  for (const set of Object.values(sets)) {
    for (const [key, rule] of Object.entries(set)) {
      if (!anchorable(rule)) continue;
      set[key] = new Anchored(rule.source, rule.flags + "y");
      replaced++;
    }
  }
  return replaced;
}
