import type { Announcement } from "../generated/commands";

export interface NoticeProps {
  item: Announcement;
  now: number;
  onDismiss: () => void;
  onLater: () => void;
  onAction: () => void;
}
