// Links to the product's web site, opened in the default browser.
import { opener } from "../../ground/bridge";
import { Icon } from "../../ground/kit";
import { Popover } from "../../viewers/host";
import { ExternalLink } from "lucide-react";
import type { HelpLink } from "./helpLinks";
import { PrivacySection } from "../../reports/PrivacySection";
import type { TelemetryStatus } from "../../reports/telemetry";

interface HelpPopoverProps {
  open: boolean;
  onClose: () => void;
  links: readonly HelpLink[];
  telemetry?: TelemetryStatus | null;
  onTelemetry?: (status: TelemetryStatus) => void;
}

export function HelpPopover({ open, onClose, links, telemetry = null, onTelemetry = () => {} }: HelpPopoverProps) {
  return (
    <Popover open={open} onClose={onClose} label="Help" className="help">
      <div className="section-label">Help</div>
      <nav aria-label="Help">
        {links.map((link) => (
          <a
            key={link.url}
            href={link.url}
            onClick={(event) => {
              // The shell refuses navigation away from the page; the opener hands it to the browser.
              event.preventDefault();
              onClose();
              opener.openUrl(link.url).catch((e: unknown) => console.warn(`Open ${link.url}: ${String(e)}`));
            }}
          >
            {link.label}
            <Icon name={ExternalLink} />
          </a>
        ))}
      </nav>
      <PrivacySection status={telemetry} onStatus={onTelemetry} />
    </Popover>
  );
}
