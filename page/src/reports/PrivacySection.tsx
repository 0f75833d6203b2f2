// The Help popover's switch for usage statistics; it shows the shell's answer, not the click.
import { openPrivacy, privacyUrl } from "./privacy";
import { setTelemetry, type TelemetryStatus } from "./telemetry";

interface PrivacySectionProps {
  status: TelemetryStatus | null;
  onStatus: (status: TelemetryStatus) => void;
}

export function PrivacySection({ status, onStatus }: PrivacySectionProps) {
  if (status === null || !status.available) return null;
  return (
    <>
      <p className="section-label">Privacy</p>
      <label className="stats-switch">
        <input
          type="checkbox"
          role="switch"
          checked={status.on}
          onChange={(e) =>
            setTelemetry(e.currentTarget.checked).then(onStatus, (err: unknown) =>
              console.warn(`Usage stats: ${String(err)}`),
            )
          }
        />
        Send anonymous usage stats
      </label>
      <a href={privacyUrl()} onClick={(e) => openPrivacy(e)}>
        What is sent
      </a>
    </>
  );
}
