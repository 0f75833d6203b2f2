import { LoaderCircle } from "lucide-react";
import type { ReactNode } from "react";
import { Icon } from "./Icon";

/** Inline busy text with a turning circle. */
export function Busy({ children }: { children?: ReactNode }) {
  return (
    <span className="busy">
      {children}
      <Icon name={LoaderCircle} className="spin" />
    </span>
  );
}
