// Content-security-policy violations, reported to the shell.
import { invoke } from "../ground/bridge";

interface Violation {
  effectiveDirective: string;
  blockedURI: string;
  sourceFile?: string | null;
  lineNumber?: number;
}

export function violationText(v: Violation): string {
  const text = `${v.effectiveDirective} blocked ${v.blockedURI || "inline"}`;
  return v.sourceFile ? `${text} at ${v.sourceFile}:${v.lineNumber ?? 0}` : text;
}

/** Sends one violation; settles without error whatever the shell answers. */
export function reportViolation(v: Violation): Promise<void> {
  return invoke("report_blocked", { text: violationText(v) }).then(
    () => {},
    () => {},
  );
}

export function listenForViolations(target: Document = document): void {
  target.addEventListener("securitypolicyviolation", (e) => void reportViolation(e));
}
