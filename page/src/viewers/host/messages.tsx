import type { ReactNode } from "react";
import { Busy } from "../../ground/kit";
import type { Loaded } from "../loaders";
import { ViewerMessage } from "./ViewerMessage";
import "./viewerMessage.css";

export { Busy };

export function LoadingMessage() {
  return (
    <div className="viewer-message">
      <Busy>Loading</Busy>
    </div>
  );
}

/** Shows a loader's state: busy, its failure, or what children make of the value. */
export function LoadedView<T>({ loaded, children }: { loaded: Loaded<T>; children: (value: T) => ReactNode }) {
  if (loaded.state === "loading") return <LoadingMessage />;
  if (loaded.state === "error") return <ViewerMessage message={loaded.message} />;
  return <>{children(loaded.value)}</>;
}
