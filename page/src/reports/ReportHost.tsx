// Answers "preview:report": the report sheet, or a mail message when the build has no support chat.
import { useEffect, useState } from "react";
import { REPORT_EVENT } from "./openReport";
import { ReportSheet, type OpenKind } from "./ReportSheet";
import { mailIssue, supportConfig, type ReportProblem } from "./support";

export function ReportHost({ open }: { open: OpenKind | null }) {
  const [shown, setShown] = useState<{ problem: ReportProblem | null } | null>(null);

  useEffect(() => {
    const onReport = (e: Event) => {
      const problem = ((e as CustomEvent).detail as ReportProblem | undefined) ?? null;
      void supportConfig().then((config) => {
        if (config === null) void mailIssue();
        else setShown({ problem });
      });
    };
    window.addEventListener(REPORT_EVENT, onReport);
    return () => window.removeEventListener(REPORT_EVENT, onReport);
  }, []);

  if (shown === null) return null;
  return <ReportSheet key={shown.problem?.path ?? ""} open={open} problem={shown.problem} onClose={() => setShown(null)} />;
}
