import {
  Copy,
  Download,
  File,
  FileCheck,
  FolderOpen,
  FolderSearch,
  Folders,
  Menu,
  Palette,
  PanelLeft,
  SquareTerminal,
  TriangleExclamationPoint,
  X,
  ZoomIn,
  ZoomOut,
  type LucideIcon,
} from "lucide-react";

// Icons the page refers to by a short name. Imported statically, so a renamed
// icon breaks the build instead of rendering nothing.
export const namedIcons = {
  document: File,
  folder: FolderOpen,
  close: X,
  sidebar: PanelLeft,
  menu: Menu,
  "zoom-in": ZoomIn,
  "zoom-out": ZoomOut,
  warning: TriangleExclamationPoint,
  palette: Palette,
  download: Download,
  copy: Copy,
  "copy-folder": Folders,
  reveal: FolderSearch,
  terminal: SquareTerminal,
  "default-app": FileCheck,
} satisfies Record<string, LucideIcon>;

export type IconName = keyof typeof namedIcons;

export type IconSource = IconName | LucideIcon;
