import { ImageOff, Paperclip } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Icon } from "../../ground/kit";
import {
  LoadingMessage,
  ViewerMessage,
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
import { BODY_CUT, type ShownEmail } from "./body";
import { MessageBody } from "./MessageBody";
import {
  attachmentBytes,
  attachmentLabel,
  attachmentName,
  attachmentSize,
  dateLine,
  formatAddresses,
  listedAttachments,
  type Attachment,
} from "./message";
import { readMessage } from "./readMessage";
import "./email.css";

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export default function EmailViewer({ doc, onOpenPath }: ViewerProps) {
  const bytes = useDocumentBytes(doc);
  const [parsed, setParsed] = useState<Loaded<ShownEmail>>({ state: "loading" });
  const value = bytes.state === "ready" ? bytes.value : null;

  useEffect(() => {
    if (!value) return;
    const abort = new AbortController();
    setParsed({ state: "loading" });
    readMessage(value, abort.signal).then(
      (email) => setParsed({ state: "ready", value: email }),
      (e: unknown) => setParsed({ state: "error", message: `This email could not be read. ${errorText(e)}` }),
    );
    return () => abort.abort();
  }, [value]);

  if (bytes.state === "error") return <ViewerMessage message={bytes.message} />;
  if (bytes.state === "loading" || parsed.state === "loading") return <LoadingMessage />;
  if (parsed.state === "error") return <ViewerMessage message={parsed.message} />;
  return <MessageView doc={doc} email={parsed.value} onOpenPath={onOpenPath} />;
}

interface MessageViewProps {
  doc: DocumentInfo;
  email: ShownEmail;
  onOpenPath: (path: string) => void;
}

export function MessageView({ doc, email, onOpenPath }: MessageViewProps) {
  const [remote, setRemote] = useViewState(doc, "remote", false);
  const [held, setHeld] = useState(0);
  const [problem, setProblem] = useState<string | null>(null);
  const listed = useMemo(() => listedAttachments(email), [email]);
  const onHeld = useCallback((count: number) => setHeld(count), []);
  const view = useRef<HTMLDivElement>(null);
  useSelectWithin(view);
  useViewerStats(doc, [listed.length > 0 && formatCount(listed.length, "attachment")]);

  async function open(attachment: Attachment) {
    setProblem(null);
    try {
      onOpenPath(await savePart(attachmentBytes(attachment), attachmentName(attachment)));
    } catch (e) {
      setProblem(`Could not open the attachment. ${errorText(e)}`);
    }
  }

  const rows: [string, string][] = [
    ["From", formatAddresses(email.from)],
    ["To", formatAddresses(email.to)],
    ["Cc", formatAddresses(email.cc)],
    ["Date", dateLine(email.date)],
  ];
  return (
    <div ref={view} className="mail-view">
      <header className="mail-head">
        <h2>{shownName(email.subject ?? "") || "(No subject)"}</h2>
        <dl>
          {rows
            .filter(([, value]) => value !== "")
            .map(([label, value]) => (
              <div key={label}>
                <dt>{label}</dt>
                <dd>{shownName(value)}</dd>
              </div>
            ))}
        </dl>
        {listed.length > 0 && (
          <ul className="mail-attachments">
            {listed.map((a, i) => {
              const size = attachmentSize(a);
              return (
                <li key={i}>
                  <button type="button" className="mail-attachment" onClick={() => void open(a)}>
                    <Icon name={Paperclip} size={14} />
                    <span>{shownName(attachmentLabel(a))}</span>
                    {size !== undefined && <small>{formatSize(size)}</small>}
                  </button>
                </li>
              );
            })}
          </ul>
        )}
        {problem && (
          <p className="mail-problem" role="alert">
            {problem}
          </p>
        )}
      </header>
      {held > 0 && !remote && (
        <div className="mail-remote">
          <Icon name={ImageOff} size={16} />
          <span>Pictures from the web are hidden, so the sender can't tell you opened this.</span>
          <button type="button" className="flat" onClick={() => setRemote(true)}>
            Show pictures
          </button>
        </div>
      )}
      <div className="mail-scroll">
        {email.bodyCut && <p className="mail-cut">{BODY_CUT}</p>}
        <MessageBody
          html={email.html}
          text={email.text}
          attachments={email.attachments}
          remote={remote}
          onHeld={onHeld}
        />
      </div>
    </div>
  );
}
