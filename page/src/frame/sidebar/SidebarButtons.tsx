// The sidebar toggle and the command button: in the sidebar's top strip, or at
// the start of the main header bar while the sidebar is hidden.
import { Command } from "lucide-react";
import { buttonLabel, sidebarTitle } from "../window/actions";
import { Icon, IconButton } from "../../ground/kit";

interface SidebarButtonsProps {
  shown: boolean;
  onToggle(): void;
  /** Opens the command menu; the button is left out without it. */
  onCommands?(): void;
}

export function SidebarButtons({ shown, onToggle, onCommands }: SidebarButtonsProps) {
  return (
    <>
      <IconButton
        label={sidebarTitle(shown)}
        className="sidebar-toggle"
        align="start"
        aria-pressed={shown}
        onClick={onToggle}
      >
        <Icon name="sidebar" className="toggle-sidebar" />
        <Icon name="menu" className="toggle-menu" />
      </IconButton>
      {onCommands && <IconButton label={buttonLabel("commands")} icon={Command} align="start" onClick={onCommands} />}
    </>
  );
}
