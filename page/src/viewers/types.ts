import type { ComponentType } from "react";
import type { IconSource } from "../ground/kit";

/** What the shell's stat_document answers about a path. */
export interface DocumentInfo {
  /** The path exactly as it was asked for. */
  path: string;
  /** The last component of the path. */
  name: string;
  /** The lower-cased extension without the dot; "" when there is none. */
  ext: string;
  /** Size in bytes. */
  size: number;
  /** Modification time in milliseconds since the epoch; 0 when unknown. */
  modified: number;
  /** No zero byte among the first 8 KB. */
  isText: boolean;
}

/** The props every viewer component is rendered with. */
export interface ViewerProps {
  doc: DocumentInfo;
  /** The pane's zoom step (one of zoomSteps). */
  zoom: number;
  /** Opens a path in the program, as if the user had opened it. */
  onOpenPath: (path: string) => void;
}

/**
 * "full": the viewer fills the pane, scrolls and zooms itself.
 * "reading": the pane centres it in a page column, scrolls and zooms it.
 */
type ViewerLayout = "full" | "reading";

export interface ViewerDescriptor {
  /** The viewer id, the name of its folder. */
  id: string;
  /** Display name of the kind of document. */
  label: string;
  /** Lower-case extensions without the dot, in claim order. */
  extensions: readonly string[];
  layout: ViewerLayout;
  /** "wide" widens the reading column to the whole pane. */
  width?: "wide";
  /** Absent for plain text; callers then show the "document" icon. */
  icon?: IconSource;
  Component: ComponentType<ViewerProps>;
  /**
   * Starts on a document about to be shown, before the viewer mounts (the
   * program's first file). May answer a promise that settles once the viewer
   * can show the document's first screen at its first render.
   */
  prepare?: (doc: DocumentInfo) => void | Promise<unknown>;
  /** Starts on the program's first file from its path and extension alone, before the shell has told its facts. */
  prefetch?: (path: string, ext: string) => void;
}

/** The part of a document the registry looks at. */
export type ViewerQuery = Pick<DocumentInfo, "ext" | "isText">;
