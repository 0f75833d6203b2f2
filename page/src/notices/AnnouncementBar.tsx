// An announcement as a one-line bar across the main column.
import { Sparkles, Tag, X } from "lucide-react";
import { Icon } from "../ground/kit";
import { AnnouncementAction } from "./AnnouncementAction";
import { announcementCountdown, kindClass } from "./announcementCountdown";
import type { NoticeProps } from "./noticeProps";
import "./notices.css";

export function AnnouncementBar({ item, now, onDismiss, onLater, onAction }: NoticeProps) {
  const left = announcementCountdown(item, now);
  const text = [item.label !== null ? item.title : null, item.message].filter((t) => t !== null).join(". ");
  return (
    <section role="region" aria-label="Announcement" className={`announce-bar ${kindClass(item.kind)}`}>
      <Icon name={item.kind === "news" ? Sparkles : Tag} />
      <strong className="announce-lead">{item.label ?? item.title}</strong>
      <span className="announce-text">{text}</span>
      <span className="announce-gap" />
      {left !== null && <span className="announce-left">{left}</span>}
      <AnnouncementAction item={item} onAction={onAction} />
      <button type="button" className="announce-later" onClick={onLater}>
        Remind me later
      </button>
      <button type="button" className="announce-close" aria-label="Dismiss" title="Dismiss" onClick={onDismiss}>
        <Icon name={X} />
      </button>
    </section>
  );
}
