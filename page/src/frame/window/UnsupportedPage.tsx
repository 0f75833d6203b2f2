// The page for a document no viewer claims.
import { isMac } from "../../settings";
import type { DocumentInfo } from "../../viewers/types";
import { invoke, opener } from "../../ground/bridge";
import { Icon } from "../../ground/kit";

export const UNSUPPORTED_TITLE = "Can't show this yet";

export function unsupportedSentence(ext: string): string {
  return `Kelvara does not know how to show ${ext ? `.${ext} files` : "this kind of file"} yet.`;
}

// The shell's opener refuses programs and launchers, and fails without a
// default application or file manager: its text goes to the banner.
export function UnsupportedPage({ doc, onError }: { doc: DocumentInfo; onError: (text: string) => void }) {
  const failed = (e: unknown) => onError(`${doc.name}: ${e instanceof Error ? e.message : String(e)}`);
  return (
    <div className="status-page">
      <Icon name="document" size={64} className="status-icon" />
      <h2>{UNSUPPORTED_TITLE}</h2>
      <p>{unsupportedSentence(doc.ext)}</p>
      <div role="group" className="status-actions">
        <button
          type="button"
          className="suggested pill"
          onClick={() => void invoke("plugin:opener|open_path", { path: doc.path }).catch(failed)}
        >
          Open in default app
        </button>
        <button type="button" className="pill" onClick={() => void opener.revealItemInDir(doc.path).catch(failed)}>
          {isMac ? "Show in Finder" : "Show in folder"}
        </button>
      </div>
    </div>
  );
}
