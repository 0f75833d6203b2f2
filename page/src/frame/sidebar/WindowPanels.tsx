// The window's panel group: the sidebar (when shown) beside the main column.
// The library keeps the sizes under its own key for each set of panels.
import type { ReactNode } from "react";
import { Group, Panel, Separator, useDefaultLayout } from "react-resizable-panels";
import { layoutStorage } from "../../settings";

const withSidebar = ["sidebar", "main"];
const withoutSidebar = ["main"];

export function WindowPanels({ sidebar, children }: { sidebar: ReactNode | null; children: ReactNode }) {
  const shown = sidebar !== null;
  const layout = useDefaultLayout({
    id: "window",
    panelIds: shown ? withSidebar : withoutSidebar,
    storage: layoutStorage,
  });
  return (
    <Group
      id="window"
      className={shown ? "window" : "window no-sidebar"}
      defaultLayout={layout.defaultLayout}
      onLayoutChanged={layout.onLayoutChanged}
    >
      {shown && (
        <>
          <Panel
            id="sidebar"
            defaultSize={236}
            minSize={180}
            maxSize={420}
            groupResizeBehavior="preserve-pixel-size"
            style={{ overflow: "visible" }}
          >
            {sidebar}
          </Panel>
          <Separator className="sidebar-bar" aria-label="Resize Sidebar" />
        </>
      )}
      {/* The main column never scrolls as a whole, not even to show a focused element; its panes do. */}
      <Panel id="main" minSize={320} style={{ overflow: "clip" }}>
        {children}
      </Panel>
    </Group>
  );
}
