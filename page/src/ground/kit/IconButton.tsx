import type { ComponentProps, ReactNode } from "react";
import { Icon } from "./Icon";
import type { IconSource } from "./icons";

export type TipSide = "below" | "above" | "left";
export type TipAlign = "start" | "center" | "end";

export type IconButtonProps = Omit<ComponentProps<"button">, "children"> & {
  label: string;
  icon?: IconSource;
  iconSize?: number;
  children?: ReactNode;
  tip?: TipSide;
  align?: TipAlign;
  flat?: boolean;
  className?: string;
};

const placements: Record<TipSide, string> = { below: "bottom", above: "top", left: "left" };

// A round tool button whose label is both its accessible name and its tooltip.
// Props given by the caller are spread last, so they win over the defaults.
// A click on a button that already has keyboard focus keeps :focus-visible in
// WebKit, so pressing a focused button marks it ("data-clicked") and the
// stylesheet hides its tooltip until focus leaves.
export function IconButton({
  label,
  icon = "document",
  iconSize,
  children,
  tip = "below",
  align = "center",
  flat = true,
  className = "",
  onPointerDown,
  onBlur,
  ...rest
}: IconButtonProps) {
  const classes = [flat ? "flat" : "", "circular", className].filter(Boolean).join(" ");
  return (
    <button
      type="button"
      className={classes}
      aria-label={label}
      data-tooltip={label}
      data-placement={placements[tip]}
      data-tip-align={align === "center" ? undefined : align}
      onPointerDown={(event) => {
        const button = event.currentTarget;
        if (button.ownerDocument.activeElement === button) button.setAttribute("data-clicked", "");
        onPointerDown?.(event);
      }}
      onBlur={(event) => {
        event.currentTarget.removeAttribute("data-clicked");
        onBlur?.(event);
      }}
      {...rest}
    >
      {children ?? <Icon name={icon} size={iconSize} />}
    </button>
  );
}
