// The strip under the panes that describes the current document.
import { useEffect, useRef, useState } from "react";
import { formatSize } from "../../viewers/format";
import { dirname } from "../../viewers/paths";
import type { DocumentInfo } from "../../viewers/types";
import { clipboard, invoke, opener } from "../../ground/bridge";
import { revealTitle } from "../window/actions";
import { shownName } from "../window/fileName";
import { IconButton } from "../../ground/kit";

export interface StatusBarProps {
  doc: DocumentInfo;
  kind: string;
  stats: readonly string[];
  /** Where a failure to hand the file to another program is shown (the frame's banner). */
  onError?: (text: string) => void;
}

interface Message {
  text: string;
  ok: boolean;
}

const SUCCESS_MS = 2000;
const ERROR_MS = 5000;

const asText = (e: unknown) => (e instanceof Error ? e.message : String(e));

// The locale is left to the engine: navigator.language can be "C", which Intl refuses.
const formatTime = (ms: number) => new Date(ms).toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" });

export function StatusBar({ doc, kind, stats, onError }: StatusBarProps) {
  const [message, setMessage] = useState<Message | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const currentPath = useRef(doc.path);
  currentPath.current = doc.path;

  // Keyed on the path: a refreshed record of the same file keeps the message.
  useEffect(() => {
    clearTimeout(timer.current);
    setMessage(null);
  }, [doc.path]);
  useEffect(() => () => clearTimeout(timer.current), []);

  const show = (next: Message) => {
    clearTimeout(timer.current);
    setMessage(next);
    timer.current = setTimeout(() => setMessage(null), next.ok ? SUCCESS_MS : ERROR_MS);
  };

  // An answer that arrives after the user moved to another document is dropped.
  const act = (call: () => Promise<unknown>, success: string | null) => {
    const path = doc.path;
    call().then(
      () => {
        if (success !== null && currentPath.current === path) show({ text: success, ok: true });
      },
      (e: unknown) => {
        if (currentPath.current === path) show({ text: asText(e), ok: false });
      },
    );
  };
  // No file manager or default application: the reason goes to the banner.
  const handOver = (call: () => Promise<unknown>) => {
    if (!onError) return act(call, null);
    const name = doc.name;
    call().catch((e: unknown) => onError(`${name}: ${asText(e)}`));
  };

  return (
    <footer className="outputbar statusbar" aria-label="Document">
      <div className="statusbar-info">
        <span title={shownName(doc.path)}>{kind}</span>
        <span>{formatSize(doc.size)}</span>
        {doc.modified !== 0 && <span>Modified {formatTime(doc.modified)}</span>}
        {stats.length > 0 && <span className="divider" />}
        {stats.map((line, i) => (
          <span key={i}>{line}</span>
        ))}
      </div>
      <div className="outputbar-end">
        {message && (
          <span className={message.ok ? "status" : "status statusbar-error"} role="status" title={message.text}>
            {message.text}
          </span>
        )}
        <IconButton
          label="Copy Path"
          icon="copy"
          tip="above"
          onClick={() => act(() => clipboard.writeText(doc.path), "Path copied")}
        />
        <IconButton
          label="Copy Folder Path"
          icon="copy-folder"
          tip="above"
          onClick={() => act(() => clipboard.writeText(dirname(doc.path)), "Folder path copied")}
        />
        <IconButton
          label={revealTitle}
          icon="reveal"
          tip="above"
          onClick={() => handOver(() => opener.revealItemInDir(doc.path))}
        />
        <IconButton
          label="Open in Terminal"
          icon="terminal"
          tip="above"
          onClick={() => act(() => invoke("open_terminal", { path: doc.path }), null)}
        />
        <IconButton
          label="Open in Default App"
          icon="default-app"
          tip="above"
          align="end"
          onClick={() => handOver(() => invoke("plugin:opener|open_path", { path: doc.path }))}
        />
      </div>
    </footer>
  );
}
