// Worker helpers viewers share.
export { oneShot } from "../../workers/oneShot";
export { checkSvgBytes, guardSvg, svgPicture, MAX_SVG_BYTES, type GuardedSvg } from "../../workers/svgGuard";
export { warmCountWorker } from "../../workers/countWorker";
export { WORKER_TIME_LIMIT, TIME_LIMIT_TEXT, type WorkerJob, type JobOptions } from "../../workers/oneShot";
