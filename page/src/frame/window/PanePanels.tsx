// The panes' panel group: one pane, or two beside each other with a bar
// between them. The library keeps the split's sizes under its own key.
import { Children, Fragment, isValidElement, type ReactNode } from "react";
import { Group, Panel, Separator, useDefaultLayout } from "react-resizable-panels";
import { layoutStorage } from "../../settings";

const one = ["pane-0"];
const two = ["pane-0", "pane-1"];

/** One pane's place in the group; its key keeps the pane when the other one goes. */
export function PaneSlot({ children }: { children: ReactNode }) {
  return children;
}

export function PanePanels({ children }: { children: ReactNode }) {
  const slots = Children.toArray(children).filter(isValidElement);
  const split = slots.length > 1;
  const layout = useDefaultLayout({ id: "panes", panelIds: split ? two : one, storage: layoutStorage });
  return (
    <Group
      id="panes"
      className={split ? "panes split" : "panes"}
      defaultLayout={layout.defaultLayout}
      onLayoutChanged={layout.onLayoutChanged}
      // Menus of one pane may reach over the other; the main column clips, so
      // neither the group nor its panels need to (or may be scrolled by focus).
      style={{ overflow: "visible" }}
    >
      {slots.map((slot, i) => (
        <Fragment key={slot.key}>
          {i > 0 && <Separator className="split-bar" aria-label="Resize Panes" />}
          <Panel id={`pane-${i}`} minSize={240} style={{ display: "flex", overflow: "visible" }}>
            {slot}
          </Panel>
        </Fragment>
      ))}
    </Group>
  );
}
