// The settings row at the foot of the sidebar, its menu and the popovers reached from it.
import { Bug, ChevronsUpDown, CircleQuestionMark, RotateCw, Settings, Sparkles } from "lucide-react";
import { Fragment, useEffect, useState, type ReactNode } from "react";
import { inShell } from "../../settings";
import { moveInMenu, Popover } from "../../viewers/host";
import { app } from "../../ground/bridge";
import { Icon, type IconSource } from "../../ground/kit";
import { AppearancePopover } from "./AppearancePopover";
import { HelpPopover } from "./HelpPopover";
import { siteBaseUrl } from "../../reports/site";
import { helpLinks } from "./helpLinks";
import { afterRowClick, type OpenPopover } from "./popoverState";
import type { TelemetryStatus } from "../../reports/telemetry";
import { openReport } from "../../reports/openReport";
import { checkForUpdates } from "../../notices";
import { CHECKING, updateRowLabel, updateStatusText } from "./updateStatus";
import "./settings-menu.css";

export interface SettingsMenuProps {
  /** The web site the help links point to; the build setting by default. */
  siteBase?: string;
  /** The usage-statistics status held by the frame, and its setter. */
  telemetry?: TelemetryStatus | null;
  onTelemetry?: (status: TelemetryStatus) => void;
  /** Opens the default-apps sheet in list mode. */
  onDefaults?: () => void;
  /** Opens the release notes of the running version. */
  onWhatsNew?: () => void;
  /** A notice shown directly above the footer. */
  card?: ReactNode;
}

interface MenuRow {
  label: string;
  icon: IconSource;
  run: () => void;
  disabled?: boolean;
  /** Keeps the row's button when its label changes. */
  key?: string;
}

export function SettingsMenu({
  siteBase = siteBaseUrl,
  telemetry = null,
  onTelemetry,
  onDefaults,
  onWhatsNew,
  card,
}: SettingsMenuProps) {
  const [open, setOpen] = useState<OpenPopover>("none");
  const [version, setVersion] = useState("");
  const [updateStatus, setUpdateStatus] = useState("");
  const links = helpLinks(siteBase);
  const close = () => setOpen("none");

  useEffect(() => {
    if (!inShell) return;
    app.version().then(setVersion, (e: unknown) => console.warn(`Program version: ${String(e)}`));
  }, []);

  // Rows are grouped; a separator goes between groups that have rows.
  const appearanceRows: MenuRow[] = [
    { label: "Appearance", icon: "palette", run: () => setOpen("appearance") },
    ...(onDefaults
      ? [
          {
            label: "Configure default apps",
            icon: "default-app" as const,
            run: () => {
              close();
              onDefaults();
            },
          },
        ]
      : []),
  ];
  const helpRows: MenuRow[] = [
    ...(onWhatsNew
      ? [
          {
            label: "What's new",
            icon: Sparkles,
            run: () => {
              close();
              onWhatsNew();
            },
          },
        ]
      : []),
    ...(links.length > 0 ? [{ label: "Help", icon: CircleQuestionMark, run: () => setOpen("help") }] : []),
    {
      label: "Report an issue",
      icon: Bug,
      run: () => {
        close();
        openReport();
      },
    },
  ];
  const updateRows: MenuRow[] = [
    {
      label: updateRowLabel(updateStatus),
      icon: RotateCw,
      key: "update",
      disabled: !inShell || updateStatus === CHECKING,
      run: () => {
        setUpdateStatus(CHECKING);
        void checkForUpdates().then((outcome) => setUpdateStatus(updateStatusText(outcome)));
      },
    },
  ];
  const groups = [appearanceRows, helpRows, updateRows].filter((g) => g.length > 0);

  return (
    <>
      {card}
      <footer className="sidebar-footer">
        <div className="popover-anchor">
          <button
            type="button"
            className="row footer-block"
            aria-expanded={open !== "none"}
            onClick={() => setOpen(afterRowClick)}
          >
            <Icon name={Settings} />
            <span>
              <span className="row-title">Settings</span>
              {version !== "" && <span className="row-subtitle">Version {version}</span>}
            </span>
            <Icon name={ChevronsUpDown} className="row-end" />
          </button>
          <Popover
            open={open === "menu"}
            onClose={close}
            label="Settings"
            className="footer-menu"
            onKeyDown={moveInMenu}
          >
            {groups.map((group, g) => (
              <Fragment key={g}>
                {g > 0 && <div className="menu-separator" role="separator" />}
                {group.map((row) => (
                  <button
                    type="button"
                    className="row"
                    key={row.key ?? row.label}
                    disabled={row.disabled}
                    onClick={row.run}
                  >
                    <Icon name={row.icon} />
                    <span className="row-title">{row.label}</span>
                  </button>
                ))}
              </Fragment>
            ))}
          </Popover>
          {/* Kept mounted while closed: it renders nothing then. */}
          <AppearancePopover open={open === "appearance"} onClose={close} />
          <HelpPopover
            open={open === "help"}
            onClose={close}
            links={links}
            telemetry={telemetry}
            onTelemetry={onTelemetry}
          />
        </div>
      </footer>
    </>
  );
}
