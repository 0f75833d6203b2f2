/** The time limit of every document worker request. */
export const WORKER_TIME_LIMIT = 180_000;
export const TIME_LIMIT_TEXT = "Reading it took longer than 3 minutes.";
