// Answers "preview:report": the report sheet, or a mail message when the build has no support chat.
import { useEffect, useRef, useState } from "react";
import { REPORT_EVENT } from "./openReport";
import { ReportSheet, type OpenKind } from "./ReportSheet";
import { mailIssue, supportConfig, type ReportProblem } from "./support";

interface ReportHostProps {
  open: OpenKind | null;
  /** Shows why the mail message could not be opened (the frame's banner). */
  onError?: (text: string) => void;
}

export function ReportHost({ open, onError }: ReportHostProps) {
  const failed = useRef(onError);
  failed.current = onError;
  const [shown, setShown] = useState<{ problem: ReportProblem | null } | null>(null);

  useEffect(() => {
    const onReport = (e: Event) => {
      const problem = ((e as CustomEvent).detail as ReportProblem | undefined) ?? null;
      void supportConfig().then((config) => {
        if (config === null) {
          mailIssue().catch((e: unknown) => {
            const text = e instanceof Error ? e.message : String(e);
            if (failed.current) failed.current(text);
            else console.warn(`Open mail: ${text}`);
          });
        } else setShown({ problem });
      });
    };
    window.addEventListener(REPORT_EVENT, onReport);
    return () => window.removeEventListener(REPORT_EVENT, onReport);
  }, []);

  if (shown === null) return null;
  return (
    <ReportSheet key={shown.problem?.path ?? ""} open={open} problem={shown.problem} onClose={() => setShown(null)} />
  );
}
