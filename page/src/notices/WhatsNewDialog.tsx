// The release notes of a version, cleaned, with links opened in the browser.
import { X } from "lucide-react";
import { useEffect, useMemo, type MouseEvent } from "react";
import type { ReleaseNotes } from "../generated/commands";
import { siteBaseUrl } from "../reports/site";
import { opener } from "../ground/bridge";
import { Busy, Icon } from "../ground/kit";
import { releaseNotesUrl } from "./releaseNotesUrl";
import { sanitizeReleaseHtml } from "./sanitizeReleaseHtml";
import "./whats-new.css";

export interface WhatsNewDialogProps {
  release: ReleaseNotes | null;
  loading: boolean;
  onClose: () => void;
  /** The product site; the build setting by default. */
  siteBase?: string;
}

function longDate(text: string): string {
  const d = new Date(text);
  if (text === "" || Number.isNaN(d.getTime())) return "";
  return d.toLocaleDateString(undefined, { day: "numeric", month: "long", year: "numeric" });
}

const openLink = (href: string) => opener.openUrl(href).catch((e: unknown) => console.warn(`Open link: ${String(e)}`));

export function WhatsNewDialog({ release, loading, onClose, siteBase = siteBaseUrl }: WhatsNewDialogProps) {
  const html = useMemo(() => (release ? sanitizeReleaseHtml(release.html, siteBase) : ""), [release, siteBase]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onClose]);

  // Every link in the body opens in the browser, never in the page.
  const onBodyClick = (e: MouseEvent<HTMLDivElement>) => {
    const link = (e.target as Element).closest("a");
    if (!link || !e.currentTarget.contains(link)) return;
    e.preventDefault();
    const href = link.getAttribute("href");
    if (href) void openLink(href);
  };

  const date = release ? longDate(release.date) : "";
  const meta = date !== "" ? `What's new · ${date}` : "What's new";
  return (
    <div className="side-sheet-backdrop whats-new-backdrop" onMouseDown={onClose}>
      <section
        role="dialog"
        aria-modal="true"
        aria-label="What's new"
        className="whats-new"
        onMouseDown={(e) => e.stopPropagation()}
      >
        <button type="button" className="whats-new-close" aria-label="Close" title="Close" onClick={onClose}>
          <Icon name={X} />
        </button>
        <header className="whats-new-head">
          <div className="whats-new-meta">{meta}</div>
          <h2>{release ? release.title : loading ? <Busy>Getting the notes</Busy> : "What's new"}</h2>
        </header>
        <div className="whats-new-body" onClick={onBodyClick}>
          {release ? (
            <div dangerouslySetInnerHTML={{ __html: html }} />
          ) : loading ? null : siteBase !== "" ? (
            <p>
              The notes couldn't be loaded. They're also on <a href={`${siteBase}/docs/releases/`}>the website</a>.
            </p>
          ) : (
            <p>The notes couldn't be loaded.</p>
          )}
        </div>
        <footer className="whats-new-foot">
          {release && siteBase !== "" ? (
            <a
              href={releaseNotesUrl(release.version, siteBase)}
              onClick={(e) => {
                e.preventDefault();
                void openLink(releaseNotesUrl(release.version, siteBase));
              }}
            >
              Read the full notes
            </a>
          ) : (
            <span />
          )}
          <button type="button" className="suggested" onClick={onClose}>
            Got it
          </button>
        </footer>
      </section>
    </div>
  );
}
