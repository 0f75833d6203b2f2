// Code colouring, for every viewer that shows source text.
export {
  COLOUR_LIMIT,
  colourLines,
  colourScheme,
  fenceLanguage,
  languageFor,
  NearViewColouring,
  prepareColourHead,
  prepareColours,
  useCodeBlockColouring,
  useColourScheme,
  type ColourReach,
  type Scheme,
} from "./highlight";
export { LONGEST_LINE } from "./protocol";
export { plainHtml, splitLines } from "./html";
