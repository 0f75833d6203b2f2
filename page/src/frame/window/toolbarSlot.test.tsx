import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { ToolbarSlotContext, ViewerToolbar } from "../../viewers/host";
import { HeaderTools } from "./HeaderTools";
import { useToolbarSlot } from "./useToolbarSlot";

let renders = 0;
let made: HTMLElement | null = null;
function Frame({ inHeader }: { inHeader: boolean }) {
  renders++;
  const slot = useToolbarSlot();
  made = slot;
  return (
    <>
      <header>
        <HeaderTools slot={inHeader ? slot : undefined} reserve={0}>
          <button type="button">Own</button>
        </HeaderTools>
      </header>
      <ToolbarSlotContext.Provider value={slot}>
        <ViewerToolbar>
          <button type="button">Find</button>
        </ViewerToolbar>
      </ToolbarSlotContext.Provider>
    </>
  );
}

describe("the viewer's toolbar slot", () => {
  it("holds the viewer's buttons in the header from the first render, and leaves with the header's slot", () => {
    renders = 0;
    const { rerender } = render(<Frame inHeader />);
    expect(renders).toBe(1);
    const find = screen.getByRole("button", { name: "Find" });
    expect(find.closest(".header-more-panel")).not.toBeNull();
    const slot = made!;
    rerender(<Frame inHeader={false} />);
    expect(made).toBe(slot);
    expect(slot.isConnected).toBe(false);
    expect(screen.queryByRole("button", { name: "Find" })).toBeNull();
  });
});
