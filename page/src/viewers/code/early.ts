// The program's first source file: the colouring worker starts, loads the
// grammar and compiles its common patterns as soon as the shell has told the
// file's facts, while the viewer's code and the text are still on their way;
// the file's first lines, read straight from it, are coloured meanwhile.
import { readTextHead, type DocumentInfo } from "../host";
import { COLOUR_LIMIT, colourScheme, languageFor, prepareColourHead, prepareColours, splitLines } from "../host/colour";

// Enough for the first slice of lines in most sources.
const HEAD_BYTES = 32 * 1024;

/** Prepares the colours of a document the code viewer is about to show. */
export function prepareEarly(doc: Pick<DocumentInfo, "ext" | "size" | "path">): void {
  const lang = languageFor(doc.ext);
  // A .json file opens as a tree, which is not coloured.
  if (lang === undefined || doc.size > COLOUR_LIMIT || doc.ext === "json") return;
  const scheme = colourScheme();
  prepareColours(lang, scheme);
  // Only a help: the run colours the lines itself when they do not come.
  readTextHead(doc.path, HEAD_BYTES).then(
    (head) => {
      if (head) prepareColourHead(splitLines(head), lang, scheme);
    },
    () => {},
  );
}
