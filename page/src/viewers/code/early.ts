// The program's first source file: the colouring worker starts, loads the
// grammar and compiles its common patterns as soon as the shell has told the
// file's facts, while the viewer's code and the text are still on their way.
import type { DocumentInfo } from "../host";
import { COLOUR_LIMIT, colourScheme, languageFor, prepareColours } from "../host/colour";

/** Prepares the colours of a document the code viewer is about to show. */
export function prepareEarly(doc: Pick<DocumentInfo, "ext" | "size">): void {
  const lang = languageFor(doc.ext);
  // A .json file opens as a tree, which is not coloured.
  if (lang === undefined || doc.size > COLOUR_LIMIT || doc.ext === "json") return;
  prepareColours(lang, colourScheme());
}
