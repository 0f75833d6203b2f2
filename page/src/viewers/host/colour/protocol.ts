// Shared by the page and the colouring worker; holds no code of the tokenizer.

export type Scheme = "light" | "dark";

/** Texts longer than this are never tokenized. */
export const COLOUR_LIMIT = 1_048_576;
/** The lines of the first slice: a screen and more, so the view is coloured soon. */
export const FIRST_SLICE = 100;
/** Lines tokenized in one go before yielding. */
export const SLICE_LINES = 500;
/** Longer lines are left uncoloured by the tokenizer. */
export const LONGEST_LINE = 5000;

/** What the page asks the colouring worker. */
export type ColourRequest =
  // upTo: colour only the lines before it until a "reach" moves it on; absent, all.
  | { type: "lines"; id: number; lines: string[]; language: string; scheme: Scheme; upTo?: number }
  | { type: "reach"; id: number; upTo: number }
  | { type: "block"; id: number; text: string; language: string; scheme: Scheme }
  | { type: "cancel"; id: number }
  // Loads a theme and grammar and compiles its first patterns ahead of the job that needs them; no answer.
  | { type: "prepare"; language: string; scheme: Scheme }
  // The first lines of a text about to be coloured: their slice is coloured ahead of the job; no answer.
  | { type: "head"; language: string; scheme: Scheme; lines: string[] };

/** What the worker answers; every answer names its job. */
export type ColourReply =
  | { type: "slice"; id: number; from: number; html: string[] }
  | { type: "done"; id: number; coloured: boolean }
  | { type: "block"; id: number; html: string | undefined }
  | { type: "error"; id: number; message: string };
