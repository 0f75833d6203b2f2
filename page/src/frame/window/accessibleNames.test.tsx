// Every focusable or announced piece of the frame has a name a screen reader can say.
import { render, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { describe, expect, it } from "vitest";
import type { DocumentInfo } from "../../viewers/types";
import { CommandMenu } from "../commands";
import { DocRow } from "../sidebar/DocRow";
import { WindowPanels } from "../sidebar/WindowPanels";
import { PanePanels, PaneSlot } from "./PanePanels";

const doc: DocumentInfo = { path: "/w/a.pdf", name: "a.pdf", ext: "pdf", size: 1, modified: 1, isText: false };
const row = (chip: "L" | "R") => (
  <ul>
    <DocRow
      doc={doc}
      subtitle={null}
      state="beside"
      chip={chip}
      changed={false}
      onSelect={() => {}}
      onClose={() => {}}
    />
  </ul>
);

describe("accessible names", () => {
  it.each<{ what: string; ui: ReactElement; role: string; name: string }>([
    {
      what: "the sidebar's resize bar",
      ui: <WindowPanels sidebar={<div />}>main</WindowPanels>,
      role: "separator",
      name: "Resize Sidebar",
    },
    {
      what: "the bar between the panes",
      ui: (
        <PanePanels>
          <PaneSlot key={1}>one</PaneSlot>
          <PaneSlot key={2}>two</PaneSlot>
        </PanePanels>
      ),
      role: "separator",
      name: "Resize Panes",
    },
    {
      what: "the command menu's search field",
      ui: <CommandMenu commands={[]} onClose={() => {}} />,
      role: "combobox",
      name: "Search documents and actions",
    },
    { what: "the left pane's chip", ui: row("L"), role: "img", name: "Shown in the left pane" },
    { what: "the right pane's chip", ui: row("R"), role: "img", name: "Shown in the right pane" },
  ])("$what", ({ ui, role, name }) => {
    render(ui);
    expect(screen.getByRole(role, { name })).toBeInTheDocument();
  });

  it("puts the panes in panels pane-0 and pane-1 of the group panes", () => {
    const { container } = render(
      <PanePanels>
        <PaneSlot key={7}>one</PaneSlot>
        <PaneSlot key={3}>two</PaneSlot>
      </PanePanels>,
    );
    const group = container.querySelector("#panes")!;
    expect(group).toHaveClass("panes", "split");
    expect([...group.querySelectorAll("[data-panel]")].map((p) => [p.id, p.textContent])).toEqual([
      ["pane-0", "one"],
      ["pane-1", "two"],
    ]);
  });
});
