// Worker helpers viewers share.
export { oneShot } from "../../workers/oneShot";
export { guardSvg, MAX_SVG_BYTES } from "../../workers/svgGuard";
export { warmCountWorker } from "../../workers/countWorker";
