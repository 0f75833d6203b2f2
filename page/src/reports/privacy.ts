// The page that tells what usage statistics hold, opened in the default browser.
import { opener } from "../ground/bridge";
import { siteBaseUrl } from "./site";

export const privacyUrl = (base: string = siteBaseUrl) => base + "/privacy/";

export function openPrivacy(event: { preventDefault(): void }, base?: string): void {
  event.preventDefault();
  const url = privacyUrl(base);
  opener.openUrl(url).catch((e: unknown) => console.warn(`Open ${url}: ${String(e)}`));
}
