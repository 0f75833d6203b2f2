// Word and line counts of a text, shared by the count worker and its tests.

export interface Counts {
  words: number;
  lines: number;
}

// Letters or digits of any script, joined by single apostrophes, full stops or hyphens.
const word = /[\p{L}\p{N}]+(?:['\u2019.-][\p{L}\p{N}]+)*/gu;

export function countText(text: string): Counts {
  let words = 0;
  word.lastIndex = 0;
  while (word.exec(text) !== null) words++;
  if (text === "") return { words, lines: 0 };
  let feeds = 0;
  for (let i = text.indexOf("\n"); i !== -1; i = text.indexOf("\n", i + 1)) feeds++;
  return { words, lines: 1 + feeds - (text.endsWith("\n") ? 1 : 0) };
}
