// The metadata block some Markdown files start with, between "---" lines.

interface FrontMatterSplit {
  front: string | undefined;
  body: string;
}

const block = /^---\r?\n([\s\S]*?)\r?\n(?:---|\.\.\.)[ \t]*(?:\r?\n|$)/;

/** Separates a leading front matter block from the rest of the text. */
export function splitFrontMatter(text: string): FrontMatterSplit {
  const match = block.exec(text);
  if (!match) return { front: undefined, body: text };
  return { front: match[1], body: text.slice(match[0].length) };
}
