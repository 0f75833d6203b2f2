// The side sheet where the user writes an issue report and may attach an area of the window.
import { Bug, CircleCheck, CircleQuestionMark, Crop, MessageSquare } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { readSetting, settingKeys, writeSetting } from "../settings";
import { Busy, IconButton, Icon } from "../ground/kit";
import { siteBaseUrl } from "./site";
import { AreaPicker } from "./AreaPicker";
import { captureWindow } from "./capture";
import {
  failureDetails,
  kindOf,
  mailReport,
  reportDetails,
  reportKinds,
  sendIssueReport,
  type ReportDetail,
  type ReportKindId,
  type ReportProblem,
} from "./support";
import "./report.css";

export interface OpenKind {
  label: string;
  ext: string;
}

interface ReportSheetProps {
  open: OpenKind | null;
  problem: ReportProblem | null;
  onClose: () => void;
}

type Phase = "form" | "sending" | "sent" | "failed";

const kindIcons = { bug: Bug, feedback: MessageSquare, question: CircleQuestionMark } as const;

const siteHost = (() => {
  try {
    return new URL(siteBaseUrl).host;
  } catch {
    return siteBaseUrl;
  }
})();

const emailKey = settingKeys.contactEmail;

export function ReportSheet({ open, problem, onClose }: ReportSheetProps) {
  const [kind, setKind] = useState<ReportKindId>("bug");
  const [text, setText] = useState(problem ? "A document didn't open.\n\n" : "");
  const [email, setEmail] = useState(() => readSetting(emailKey.name, emailKey.fallback, emailKey.check));
  const [screenshot, setScreenshot] = useState<string | null>(null);
  const [details, setDetails] = useState<ReportDetail[]>([]);
  const [problemRows, setProblemRows] = useState<ReportDetail[]>([]);
  const [phase, setPhase] = useState<Phase>("form");
  const [capturing, setCapturing] = useState(false);
  const [picker, setPicker] = useState<{ image: string; scale: number } | null>(null);

  const label = open?.label ?? null;
  const ext = open?.ext ?? null;
  useEffect(() => {
    let live = true;
    void reportDetails(label === null ? null : { label, ext: ext ?? "" }).then((rows) => live && setDetails(rows));
    return () => {
      live = false;
    };
  }, [label, ext]);
  useEffect(() => {
    let live = true;
    void failureDetails(problem).then((rows) => live && setProblemRows(rows));
    return () => {
      live = false;
    };
  }, [problem]);

  const busy = capturing || picker !== null;
  useEffect(() => {
    if (busy) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [busy, onClose]);

  const sending = phase === "sending";
  const rows = [...problemRows, ...details];

  const capture = () => {
    setCapturing(true);
    captureWindow()
      .then(setPicker, (e: unknown) => console.warn(`Screenshot: ${String(e)}`))
      .finally(() => setCapturing(false));
  };

  const send = (e: FormEvent) => {
    e.preventDefault();
    setPhase("sending");
    writeSetting(emailKey.name, email.trim());
    sendIssueReport({ kind, text, email, screenshot, details: rows }).then(
      () => setPhase("sent"),
      (err: unknown) => {
        console.warn(`Issue report: ${String(err)}`);
        setPhase("failed");
      },
    );
  };

  const closable = () => {
    if (!sending) onClose();
  };

  return (
    <>
      <div
        className="side-sheet-backdrop"
        hidden={capturing || picker !== null}
        onPointerDown={(e) => {
          if (e.target === e.currentTarget) closable();
        }}
      >
        <aside className="side-sheet report-sheet" role="dialog" aria-labelledby="report-title">
          <header className="side-sheet-head">
            <h2 id="report-title">Report an issue</h2>
            <IconButton label="Close" icon="close" disabled={sending} onClick={closable} />
          </header>
          {phase === "sent" ? (
            <div className="report-body">
              <div className="status-page report-sent">
                <Icon name={CircleCheck} className="status-icon" />
                <h3>Report sent</h3>
                <p>We'll reply to {email.trim()}.</p>
                <button type="button" className="suggested pill" onClick={onClose}>
                  Done
                </button>
              </div>
            </div>
          ) : (
            <form id="report-form" className="report-body report-form" onSubmit={send}>
              <fieldset disabled={sending}>
                <div className="segmented report-kinds" role="radiogroup" aria-label="Report type">
                  {reportKinds.map((k) => (
                    <label key={k.id}>
                      <input
                        type="radio"
                        name="kind"
                        value={k.id}
                        checked={kind === k.id}
                        onChange={() => setKind(k.id)}
                      />
                      <Icon name={kindIcons[k.id]} />
                      {k.label}
                    </label>
                  ))}
                </div>
                <label>
                  Message
                  <textarea
                    rows={5}
                    required
                    placeholder={kindOf(kind).placeholder}
                    value={text}
                    onChange={(e) => setText(e.target.value)}
                  />
                </label>
                <label>
                  Email
                  <input
                    type="email"
                    required
                    autoComplete="email"
                    placeholder="you@example.com"
                    value={email}
                    onChange={(e) => setEmail(e.target.value)}
                  />
                  <small>We reply here.</small>
                </label>
                <div className="report-shot">
                  <span className="report-shot-label">
                    Screenshot <span className="dim">(optional)</span>
                  </span>
                  <div className="report-shot-row">
                    {screenshot !== null ? (
                      <img className="report-thumb" src={screenshot} alt="The area that will be sent" />
                    ) : (
                      <button
                        type="button"
                        className="report-thumb empty"
                        aria-label="Pick an area for a screenshot"
                        onClick={capture}
                      >
                        <Icon name={Crop} />
                      </button>
                    )}
                    <div className="report-shot-actions">
                      {screenshot !== null ? (
                        <>
                          <button type="button" onClick={capture}>
                            Retake
                          </button>
                          <button type="button" className="destructive" onClick={() => setScreenshot(null)}>
                            Remove
                          </button>
                        </>
                      ) : (
                        <button type="button" onClick={capture}>
                          Pick an area
                        </button>
                      )}
                    </div>
                  </div>
                  <small>
                    Only this area is sent. It can show part of your document, so check it shows nothing private.
                  </small>
                </div>
                <details className="report-payload" open={problemRows.length > 0}>
                  <summary>
                    {problemRows.length > 0
                      ? "Also sent: the error, app version, system, kind of file"
                      : "Also sent: app version, system, kind of file"}
                  </summary>
                  <dl>
                    {rows.map((r) => (
                      <div key={r.property}>
                        <dt>{r.label}</dt>
                        <dd>{r.value}</dd>
                      </div>
                    ))}
                  </dl>
                  <small>
                    Stored by PostHog in the EU, with your email, so we can see who sent it. Screenshots stay on{" "}
                    {siteHost} for 90 days. We never send your files, their names, or your usage ID.
                  </small>
                </details>
                {phase === "failed" && (
                  <p className="report-failed" role="alert">
                    The report did not send.{" "}
                    <a
                      href="#"
                      onClick={(e) => {
                        e.preventDefault();
                        void mailReport(kind, text, rows);
                      }}
                    >
                      Email it instead
                    </a>
                  </p>
                )}
              </fieldset>
            </form>
          )}
          {phase !== "sent" && (
            <footer className="side-sheet-foot">
              <button type="submit" form="report-form" className="suggested report-send" disabled={sending}>
                {sending ? <Busy>Sending</Busy> : "Send report"}
              </button>
            </footer>
          )}
        </aside>
      </div>
      {picker !== null && (
        <AreaPicker
          image={picker.image}
          scale={picker.scale}
          onPick={(png) => {
            setScreenshot(png);
            setPicker(null);
          }}
          onCancel={() => setPicker(null)}
        />
      )}
    </>
  );
}
