/** Resolves in a task of its own, so the page handles what waits between two parts of a long job. */
export const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));
