// Issue reports: the details sent with them, the support chat they go to, the mail fallback.
import type { CaptureResult, PostHog, PostHogConfig } from "posthog-js/dist/module.no-external";
import { app, inShell, invoke, opener } from "../ground/bridge";

interface SupportConfig {
  key: string;
  host: string;
}

export interface ReportProblem {
  viewer: string;
  ext: string;
  error: string;
  path: string;
}

export interface ReportDetail {
  label: string;
  value: string;
  property: string;
}

export type ReportKindId = "bug" | "feedback" | "question";

export interface IssueReport {
  kind: ReportKindId;
  text: string;
  email: string;
  screenshot: string | null;
  details: ReportDetail[];
}

export const reportKinds = [
  { id: "bug", label: "Bug", tag: "[Bug report]", placeholder: "What happened? What did you expect?" },
  { id: "feedback", label: "Feedback", tag: "[Feedback]", placeholder: "What would make Kelvara better?" },
  { id: "question", label: "Question", tag: "[Question]", placeholder: "What do you want to know?" },
] as const satisfies readonly { id: ReportKindId; label: string; tag: string; placeholder: string }[];

export const kindOf = (id: ReportKindId) => reportKinds.find((k) => k.id === id)!;

// A build setting; empty leaves the recipient for the user to fill in.
const supportEmail: string = import.meta.env.VITE_KELVARA_SUPPORT_EMAIL ?? "";

function platformName(agent: string = navigator.userAgent): string {
  if (agent.includes("Mac")) return "macOS";
  if (agent.includes("Windows")) return "Windows";
  return "Linux";
}

const version = () => app.version().catch(() => "unknown");

async function aboutLine(): Promise<string> {
  return `Kelvara ${await version()} on ${platformName()}`;
}

let config: Promise<SupportConfig | null> | null = null;

/** The shell's support settings, asked once per page load; null means mail only. */
export function supportConfig(): Promise<SupportConfig | null> {
  if (!inShell) return Promise.resolve(null);
  config ??= invoke("support_config").catch(() => null);
  return config;
}

export async function reportDetails(open: { label: string; ext: string } | null): Promise<ReportDetail[]> {
  const [ver, arch] = await Promise.all([
    version(),
    invoke("support_details").then(
      (d) => d.arch,
      () => "unknown",
    ),
  ]);
  const document = open === null ? "None" : open.ext !== "" ? `${open.label} (.${open.ext})` : open.label;
  return [
    { label: "App", value: `Kelvara ${ver}`, property: "app_version" },
    { label: "System", value: `${platformName()}, ${arch}`, property: "system" },
    { label: "Open document", value: document, property: "document_open" },
  ];
}

export async function failureDetails(problem: ReportProblem | null): Promise<ReportDetail[]> {
  if (problem === null) return [];
  const viewer = problem.ext !== "" ? `${problem.viewer} (.${problem.ext})` : problem.viewer;
  const rows: ReportDetail[] = [{ label: "Viewer", value: viewer, property: "failure_viewer" }];
  try {
    const error = await invoke("clean_error", { text: problem.error, path: problem.path });
    rows.push({ label: "Error", value: error, property: "failure_error" });
  } catch {
    // Without a cleaned text the error is left out rather than sent raw.
  }
  return rows;
}

function openMail(subject: string, body: string): Promise<void> {
  const url = `mailto:${supportEmail}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
  return opener.openUrl(url);
}

/** Rejects with the shell's text when no mail program opens. */
export async function mailIssue(): Promise<void> {
  await openMail("Kelvara issue", `\n\n---\n${await aboutLine()}`);
}

export async function mailReport(kind: ReportKindId, text: string, details: ReportDetail[]): Promise<void> {
  const rows = details.length > 0 ? details.map((d) => `${d.label}: ${d.value}`).join("\n") : await aboutLine();
  openMail(`Kelvara ${kindOf(kind).tag}`.trim(), `${text.trim()}\n\n---\n${rows}`).catch((e: unknown) =>
    console.warn(`Open mail: ${String(e)}`),
  );
}

let client: Promise<PostHog> | null = null;

/** The posthog client used only for issue reports: it captures nothing on its own. */
function supportClient(cfg: SupportConfig): Promise<PostHog> {
  client ??= Promise.all([import("posthog-js/dist/module.no-external"), import("posthog-js/dist/conversations")]).then(
    ([{ default: posthog }]) => {
      posthog.init(cfg.key, supportOptions(cfg.host));
      return posthog;
    },
  );
  return client;
}

function supportOptions(host: string): Partial<PostHogConfig> {
  return {
    api_host: host,
    disable_external_dependency_loading: true,
    before_send: (event: CaptureResult | null) =>
      event !== null && (event.event === "$identify" || event.event === "$set") ? event : null,
    autocapture: false,
    capture_pageview: false,
    capture_pageleave: false,
    capture_exceptions: false,
    capture_performance: false,
    capture_heatmaps: false,
    capture_dead_clicks: false,
    disable_session_recording: true,
    disable_surveys: true,
    disable_product_tours: true,
    disable_web_experiments: true,
    advanced_disable_feature_flags: true,
    advanced_disable_feature_flags_on_first_load: true,
    person_profiles: "identified_only",
    persistence: "localStorage",
    save_referrer: false,
  };
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function waitForSupportChat(ph: PostHog): Promise<void> {
  for (let i = 0; i < 50; i++) {
    if (ph.conversations.isAvailable()) return;
    await sleep(200);
  }
  throw new Error(`Support is not available (${ph.conversations.getUnavailableReason() ?? "unknown"})`);
}

function reportMessage(report: IssueReport, screenshotUrl: string | null): string {
  const rows = report.details.map((d) => `${d.label}: ${d.value}`);
  return [
    kindOf(report.kind).tag,
    report.text.trim(),
    screenshotUrl !== null ? `Screenshot: ${screenshotUrl}` : "",
    ["---", ...rows].join("\n"),
  ]
    .filter((part) => part !== "")
    .join("\n\n");
}

// The last screenshot uploaded and its address, so a retry sends no second copy.
let uploaded: { png: string; url: string } | null = null;

async function uploadOnce(png: string): Promise<string> {
  if (uploaded?.png === png) return uploaded.url;
  const url = await invoke("upload_report_image", { pngBase64: png });
  uploaded = { png, url };
  return url;
}

/** Sends the report to the support chat; the screenshot leaves only once the chat is there. */
export async function sendIssueReport(report: IssueReport): Promise<void> {
  const cfg = await supportConfig();
  if (cfg === null) throw new Error("This build has no issue reports");
  const email = report.email.trim().toLowerCase();
  const ph = await supportClient(cfg);
  await waitForSupportChat(ph);
  const url = report.screenshot !== null ? await uploadOnce(report.screenshot) : null;
  if (ph.get_property("$user_state") === "identified" && ph.get_distinct_id() !== email) ph.reset();
  const properties: Record<string, string> = { email };
  for (const d of report.details) properties[d.property] = d.value;
  ph.identify(email, properties);
  const sent = await ph.conversations.sendMessage(reportMessage(report, url), { email }, true);
  if (!sent) throw new Error("Support is not available");
}
