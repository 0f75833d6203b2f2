// The page for a document no viewer claims.
import { isMac } from "../../settings";
import type { DocumentInfo } from "../../viewers/types";
import { invoke, opener } from "../bridge";
import { Icon } from "../kit";

export const UNSUPPORTED_TITLE = "Can't show this yet";

export function unsupportedSentence(ext: string): string {
  return `Kelvara does not know how to show ${ext ? `.${ext} files` : "this kind of file"} yet.`;
}

// The shell's opener refuses programs and launchers; its answer is only logged.
const logged = (what: string) => (e: unknown) => console.warn(`${what}: ${String(e)}`);

export function UnsupportedPage({ doc }: { doc: DocumentInfo }) {
  return (
    <div className="status-page">
      <Icon name="document" size={64} className="status-icon" />
      <h2>{UNSUPPORTED_TITLE}</h2>
      <p>{unsupportedSentence(doc.ext)}</p>
      <div role="group" className="status-actions">
        <button
          type="button"
          className="suggested pill"
          onClick={() => void invoke("plugin:opener|open_path", { path: doc.path }).catch(logged("Open in default app"))}
        >
          Open in default app
        </button>
        <button
          type="button"
          className="pill"
          onClick={() => void opener.revealItemInDir(doc.path).catch(logged("Show in folder"))}
        >
          {isMac ? "Show in Finder" : "Show in folder"}
        </button>
      </div>
    </div>
  );
}
