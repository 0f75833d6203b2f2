import type { LucideProps } from "lucide-react";
import { namedIcons, type IconSource } from "./icons";

export type IconProps = Omit<LucideProps, "ref" | "name"> & {
  name: IconSource;
  size?: number;
  className?: string;
};

// Lucide icons are forwardRef objects, so only a string is a name.
export function Icon({ name, size = 16, className = "", ...rest }: IconProps) {
  const Glyph = typeof name === "string" ? namedIcons[name] : name;
  return (
    <Glyph
      size={size}
      strokeWidth={1.5}
      absoluteStrokeWidth
      aria-hidden="true"
      className={className ? `icon ${className}` : "icon"}
      {...rest}
    />
  );
}
