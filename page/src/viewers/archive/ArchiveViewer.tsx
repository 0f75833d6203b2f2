import { ArrowUp, File, Folder } from "lucide-react";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { Icon, IconButton } from "../../ground/kit";
import {
  LoadingMessage,
  ViewerMessage,
  ViewerToolbar,
  formatCount,
  formatSize,
  savePart,
  shownName,
  useDocumentBytes,
  useSelectWithin,
  useViewState,
  useViewerStats,
  type DocumentInfo,
  type Loaded,
  type ViewerProps,
} from "../host";
import { openInWorker, type Listed } from "./client";
import { visibleRows } from "./rows";
import { folderAbove, folderTree, type TreeChild } from "./tree";
import "./archive.css";

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export default function ArchiveViewer({ doc, onOpenPath }: ViewerProps) {
  const bytes = useDocumentBytes(doc);
  const [listing, setListing] = useState<Loaded<Listed>>({ state: "loading" });
  const [reader, setReader] = useState<((path: string) => Promise<Uint8Array>) | null>(null);
  const value = bytes.state === "ready" ? bytes.value : null;
  const { ext, name } = doc;

  useEffect(() => {
    if (!value) return;
    const client = openInWorker(value, ext, name);
    let live = true;
    setListing({ state: "loading" });
    setReader(() => client.read);
    client.listing.then(
      (listed) => live && setListing({ state: "ready", value: listed }),
      (e: unknown) =>
        live && setListing({ state: "error", message: `This archive could not be read. ${errorText(e)}` }),
    );
    return () => {
      live = false;
      client.close();
    };
  }, [value, ext, name]);

  if (bytes.state === "error") return <ViewerMessage message={bytes.message} />;
  if (bytes.state === "loading" || listing.state === "loading" || !reader) return <LoadingMessage />;
  if (listing.state === "error") return <ViewerMessage message={listing.message} />;
  return <ArchiveView doc={doc} listed={listing.value} read={reader} onOpenPath={onOpenPath} />;
}

interface ArchiveViewProps {
  doc: DocumentInfo;
  listed: Listed;
  read: (path: string) => Promise<Uint8Array>;
  onOpenPath: (path: string) => void;
}

// A row's height before one is measured.
const ROW_GUESS = 28;

/** Stands for rows not built, so the scroll bar is the whole list's. */
function Gap({ rows, height }: { rows: number; height: number }) {
  return (
    <tr className="archive-gap" aria-hidden="true">
      <td colSpan={3} style={{ height: rows * (height || ROW_GUESS) }} />
    </tr>
  );
}

const dateFormat = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

export function ArchiveView({ doc, listed, read, onOpenPath }: ArchiveViewProps) {
  const [stored, setFolder] = useViewState(doc, "folder", "");
  const tree = useMemo(() => folderTree(listed.entries), [listed]);
  const [opening, setOpening] = useState<string | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const busy = useRef(false);

  const folder = tree.has(stored) ? stored : "";
  const children = tree.get(folder) ?? [];
  const { fileCount, unpacked, dated } = useMemo(() => {
    const files = listed.entries.filter((e) => !e.dir);
    return {
      fileCount: files.length,
      unpacked: files.reduce((n, e) => n + e.size, 0),
      // Judged over the whole listing, so the column stays while browsing.
      dated: listed.entries.some((e) => (e.modified ?? 0) > 0),
    };
  }, [listed]);
  useViewerStats(doc, [formatCount(fileCount, "file"), `${formatSize(unpacked)} unpacked`]);
  const list = useRef<HTMLDivElement>(null);
  useSelectWithin(list);
  const [view, setView] = useState({ top: 0, height: 0, row: 0 });
  const measure = () => {
    const box = list.current;
    if (!box) return;
    const row = box.querySelector<HTMLElement>("tbody tr[data-row]")?.offsetHeight || view.row;
    setView({ top: box.scrollTop, height: box.clientHeight, row });
  };
  useLayoutEffect(measure, [folder]);
  useEffect(() => {
    const box = list.current;
    if (!box || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => measure());
    observer.observe(box);
    return () => observer.disconnect();
  }, []);
  const { start, end } = visibleRows(children.length, view.top, view.height, view.row || ROW_GUESS);

  async function open(child: TreeChild) {
    if (busy.current) return;
    if (child.dir) {
      setFolder(child.path);
      return;
    }
    busy.current = true;
    setOpening(child.path);
    setProblem(null);
    try {
      const saved = await savePart(await read(child.path), child.name);
      onOpenPath(saved);
    } catch (e) {
      setProblem(`Could not open ${shownName(child.name)}. ${errorText(e)}`);
    } finally {
      busy.current = false;
      setOpening(null);
    }
  }

  const segments = folder ? folder.split("/") : [];
  return (
    <div className="archive-view">
      <ViewerToolbar>
        <IconButton
          label="Up one folder"
          icon={ArrowUp}
          disabled={!folder}
          onClick={() => setFolder(folderAbove(folder))}
        />
      </ViewerToolbar>
      <nav className="archive-path" aria-label="Folder">
        <ol>
          <li>
            <button type="button" aria-current={folder === "" ? "page" : undefined} onClick={() => setFolder("")}>
              {doc.name}
            </button>
          </li>
          {segments.map((segment, i) => {
            const path = segments.slice(0, i + 1).join("/");
            return (
              <li key={path}>
                <span className="archive-sep" aria-hidden="true">
                  ›
                </span>
                <button
                  type="button"
                  aria-current={i === segments.length - 1 ? "page" : undefined}
                  onClick={() => setFolder(path)}
                >
                  {shownName(segment)}
                </button>
              </li>
            );
          })}
        </ol>
      </nav>
      {problem && (
        <p className="archive-problem" role="alert">
          {problem}
        </p>
      )}
      <div className="archive-list" ref={list} onScroll={measure}>
        {children.length === 0 ? (
          <p className="archive-empty">
            {listed.entries.length > 0 ? "This folder is empty." : "This archive is empty."}
          </p>
        ) : (
          <table>
            <thead>
              <tr>
                <th>Name</th>
                <th className="archive-size">Size</th>
                {dated && <th className="archive-date">Modified</th>}
              </tr>
            </thead>
            <tbody>
              {start > 0 && <Gap rows={start} height={view.row} />}
              {children.slice(start, end).map((child) => (
                <tr
                  key={`${child.dir ? "d" : "f"}:${child.path}`}
                  data-row=""
                  aria-busy={opening === child.path || undefined}
                >
                  <td>
                    <button
                      type="button"
                      className="flat archive-name"
                      disabled={opening !== null}
                      onClick={() => void open(child)}
                    >
                      <Icon name={child.dir ? Folder : File} size={16} />
                      <bdi>{shownName(child.name)}</bdi>
                    </button>
                  </td>
                  <td className="archive-size">{child.dir ? "" : formatSize(child.size)}</td>
                  {dated && (
                    <td className="archive-date">
                      {(child.modified ?? 0) > 0 ? dateFormat.format(new Date(child.modified! * 1000)) : ""}
                    </td>
                  )}
                </tr>
              ))}
              {end < children.length && <Gap rows={children.length - end} height={view.row} />}
            </tbody>
          </table>
        )}
      </div>
      <p className="archive-kind">{listed.kind}. Click a file to open it.</p>
    </div>
  );
}
