import type { IconSource } from "../../ground/kit";

/** One entry of the command menu. */
export interface MenuCommand {
  /** Unique in the list. */
  id: string;
  title: string;
  detail?: string;
  section: string;
  icon: IconSource;
  /** Shown as a key cap. */
  shortcut?: string;
  /** beside is true when Alt was held. */
  run: (beside: boolean) => void;
}
