export { AnnouncementBar } from "./AnnouncementBar";
export { AnnouncementCard } from "./AnnouncementCard";
export { useAnnouncements } from "./useAnnouncements";
export { useWhatsNew } from "./useWhatsNew";
export { WhatsNewDialog } from "./WhatsNewDialog";
export { UpdateBanner } from "./UpdateBanner";
export { checkForUpdates, type CheckOutcome } from "./useUpdateCheck";
