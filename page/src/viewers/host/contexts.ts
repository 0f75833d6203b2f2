import { createContext } from "react";
import type { DocumentInfo } from "../types";

/** Receives a document's status lines for the status bar. */
export type StatsSink = (path: string, lines: string[]) => void;

/** Where the viewer's toolbar buttons go; null outside a pane. */
export const ToolbarSlotContext = createContext<HTMLElement | null>(null);

export const StatsSinkContext = createContext<StatsSink>(() => {});

/** Whether the viewer's pane is the focused one. */
export const ActiveContext = createContext<boolean>(true);

export interface ViewerContextValue {
  doc: DocumentInfo;
  /** The id of the viewer showing doc, or null. */
  viewer: string | null;
}

export const ViewerContext = createContext<ViewerContextValue | null>(null);
