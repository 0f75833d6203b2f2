// The address of a version's full notes on the product site.
import { siteBaseUrl } from "../reports/site";

export function releaseNotesUrl(version: string, base: string = siteBaseUrl): string {
  const parts = version.split(".");
  if (parts.length === 2) parts.push("0");
  const path = /^\d+\.\d+\.\d+$/.test(parts.join(".")) ? parts.join("-") : "latest";
  return `${base}/docs/releases/${path}/`;
}
