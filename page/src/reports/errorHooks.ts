// Errors and rejections that nothing else caught.
import { reportWindowError } from "./windowError";

export function installErrorHooks(target: Window = window): () => void {
  const onError = (e: ErrorEvent) => reportWindowError("error", e.error ?? e.message);
  const onRejection = (e: PromiseRejectionEvent) => reportWindowError("unhandledrejection", e.reason);
  target.addEventListener("error", onError);
  target.addEventListener("unhandledrejection", onRejection);
  return () => {
    target.removeEventListener("error", onError);
    target.removeEventListener("unhandledrejection", onRejection);
  };
}
