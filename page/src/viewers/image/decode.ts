// The decoders, loaded only when a Photoshop or raw file is opened.
export { decodePsd } from "./psd";
export { rawPreview } from "./rawPreview";
