// An announcement as a card at the foot of the sidebar.
import { X } from "lucide-react";
import { Icon } from "../ground/kit";
import { AnnouncementAction } from "./AnnouncementAction";
import { announcementCountdown, kindClass } from "./announcementCountdown";
import type { NoticeProps } from "./noticeProps";
import "./notices.css";

export function AnnouncementCard({ item, now, onDismiss, onLater, onAction }: NoticeProps) {
  const left = announcementCountdown(item, now);
  return (
    <section role="region" aria-label="Announcement" className={`announce-card ${kindClass(item.kind)}`}>
      <div className="announce-top">
        <span className="announce-pill">{item.label ?? ""}</span>
        <button type="button" className="announce-close" aria-label="Dismiss" title="Dismiss" onClick={onDismiss}>
          <Icon name={X} />
        </button>
      </div>
      <div className="announce-title">{item.title}</div>
      {item.message !== null && <p className="announce-message">{item.message}</p>}
      {left !== null && <span className="announce-left">{left}</span>}
      <AnnouncementAction item={item} onAction={onAction} />
      <button type="button" className="announce-later" onClick={onLater}>
        Remind me later
      </button>
    </section>
  );
}
