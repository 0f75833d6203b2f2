// One bound for every viewer that unpacks a document: all of the window's
// documents share one web process, and running out of memory ends them all.

/** The most bytes a viewer may unpack from one document. */
export const MAX_UNPACKED_BYTES = 1024 * 1024 * 1024;

/** Said after the viewer's own sentence when a document unpacks past the bound. */
export const UNPACKS_TOO_LARGE = "It unpacks to more than 1 GB.";
