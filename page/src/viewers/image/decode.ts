// The decoders, loaded only when a Photoshop or raw file is opened.
export { decodePsd } from "./decodePsd";
export { rawPreview } from "./rawPreview";
