// The one-time notice about usage statistics: tells new users, asks returning ones.
import { ChartNoAxesColumn } from "lucide-react";
import { Icon } from "../ground/kit";
import { openPrivacy, privacyUrl } from "./privacy";
import { dismissTelemetryNotice, setTelemetry, type TelemetryStatus } from "./telemetry";

interface TelemetryNoticeProps {
  status: TelemetryStatus | null;
  onStatus: (status: TelemetryStatus) => void;
}

const noticeShown = (status: TelemetryStatus | null): boolean =>
  status !== null && status.available && !status.notice_seen;

export function TelemetryNotice({ status, onStatus }: TelemetryNoticeProps) {
  if (!noticeShown(status)) return null;
  const run = (call: () => Promise<TelemetryStatus>) => () => {
    call().then(onStatus, (e: unknown) => console.warn(`Usage stats: ${String(e)}`));
  };
  const off = run(() => setTelemetry(false));
  const on = run(() => setTelemetry(true));
  const dismiss = run(dismissTelemetryNotice);
  const asks = status!.existing;
  return (
    <div className="banner" role="status">
      <Icon name={ChartNoAxesColumn} />
      <span className="banner-text">
        {asks
          ? "Help improve Kelvara by sending anonymous usage stats? They never include your files or their names. "
          : "Kelvara sends anonymous usage stats, never your files or their names. "}
        <a href={privacyUrl()} onClick={(e) => openPrivacy(e)}>
          What is sent
        </a>
      </span>
      <button type="button" className="flat" onClick={asks ? dismiss : off}>
        {asks ? "Not now" : "Turn off"}
      </button>
      <button type="button" onClick={asks ? on : dismiss}>
        {asks ? "Turn on" : "OK"}
      </button>
    </div>
  );
}
