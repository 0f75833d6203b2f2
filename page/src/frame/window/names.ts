// Names shared by the drop zone and the default-apps sheet.
import { isMac, isWindows } from "../../settings";

/** What the desktop's file manager is called here. */
export const fileManagerName = isMac ? "Finder" : isWindows ? "File Explorer" : "Files";

/** The in-page event fired when the program's default applications changed. */
export const DEFAULTS_CHANGED = "defaults-changed";
