// Which of the settings popovers is open: at most one.
export type OpenPopover = "none" | "menu" | "appearance" | "help";

/** The settings row closes whatever is open, or opens the menu when nothing is. */
export const afterRowClick = (open: OpenPopover): OpenPopover => (open === "none" ? "menu" : "none");
