// Worker helpers viewers share.
export { oneShot } from "./oneShot";
export { checkSvgBytes, guardSvg, svgPicture, MAX_SVG_BYTES, type GuardedSvg } from "./svgGuard";
export { warmCountWorker } from "./text/countWorker";
export { WORKER_TIME_LIMIT, TIME_LIMIT_TEXT, type WorkerJob, type JobOptions } from "./oneShot";
