// The most a viewer may unpack from one document. The whole interface is one
// web process, so a document that inflates past this is refused, not tried.
export const MAX_UNPACKED_BYTES = 1024 * 1024 * 1024;

/** Follows a viewer's own sentence when a document is over the limit. */
export const UNPACK_LIMIT_MESSAGE = "It unpacks to more than 1 GB.";
