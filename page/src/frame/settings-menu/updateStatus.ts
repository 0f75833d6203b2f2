// The update row's label: the last check's outcome, until the next check.
import type { CheckOutcome } from "../../notices";

export const CHECKING = "Checking...";

/** The status a finished check leaves; empty when its banner takes over. */
export function updateStatusText(outcome: CheckOutcome): string {
  switch (outcome) {
    case "current":
      return "You are up to date";
    case "error":
      return "Could not check for updates";
    case "available":
      return "";
    default:
      return outcome;
  }
}

export function updateRowLabel(status: string): string {
  return status === "" ? "Check for updates" : status;
}
