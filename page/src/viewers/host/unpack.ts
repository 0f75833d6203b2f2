// One cap on what a viewer may unpack from a document. The whole interface is
// one web process, so a document that inflates past it is refused, not tried.

/** The most a stream or member may unpack to. */
export const MAX_UNPACKED_BYTES = 1024 * 1024 * 1024;

/** The failure past the cap, after the viewer's own sentence. */
export const TOO_BIG_UNPACKED = "It unpacks to more than 1 GB.";
