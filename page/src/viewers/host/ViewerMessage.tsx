import { useContext, useEffect } from "react";
import { Icon } from "../../ground/kit";
import { ViewerContext } from "./contexts";
import { openReport, trackViewerFailed } from "./report";
import "./viewerMessage.css";

// Failures already reported in this page: path, modified time and message.
const reported = new Set<string>();

/** A viewer's failure: shown, reported once per document version, and reportable. */
export function ViewerMessage({ message }: { message: string }) {
  const context = useContext(ViewerContext);
  const doc = context?.doc;
  const viewer = context?.viewer ?? null;
  const path = doc?.path;
  const modified = doc?.modified;
  const ext = doc?.ext ?? "";

  useEffect(() => {
    if (path === undefined) return;
    const key = `${path}\n${modified}\n${message}`;
    if (reported.has(key)) return;
    reported.add(key);
    trackViewerFailed({ event: "viewer_failed", viewer, ext, error: message, path });
  }, [path, modified, viewer, message, ext]);

  return (
    <div className="viewer-message" role="alert">
      <Icon name="warning" size={32} />
      <p>{message}</p>
      {path !== undefined && (
        <button
          type="button"
          className="flat viewer-report"
          onClick={() => openReport({ viewer: viewer ?? "none", ext, error: message, path })}
        >
          Report this problem
        </button>
      )}
    </div>
  );
}
