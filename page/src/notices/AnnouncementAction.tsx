// The action button of a notice: opens its address, then reports the follow.
import type { Announcement } from "../generated/commands";
import { opener } from "../ground/bridge";

export function AnnouncementAction({ item, onAction }: { item: Announcement; onAction: () => void }) {
  const run = () => {
    opener
      .openUrl(item.action.url)
      .catch((e: unknown) => console.warn(`Open link: ${String(e)}`))
      .finally(onAction);
  };
  return (
    <button type="button" className="announce-action" onClick={run}>
      {item.action.label}
    </button>
  );
}
