import { fireEvent, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { ActiveContext } from "./contexts";
import { useSelectWithin } from "./useSelectWithin";

function Shown({ active = true }: { active?: boolean }) {
  return (
    <ActiveContext.Provider value={active}>
      <nav>Sidebar</nav>
      <input aria-label="Find" />
      <Page />
      <footer>Status</footer>
    </ActiveContext.Provider>
  );
}

function Page() {
  const ref = useRef<HTMLDivElement>(null);
  useSelectWithin(ref);
  return (
    <div ref={ref}>
      <h1>Title</h1>
      <p>Body text</p>
    </div>
  );
}

const ctrlA = () => fireEvent.keyDown(window, { key: "a", ctrlKey: true });

afterEach(() => document.getSelection()?.removeAllRanges());

describe("useSelectWithin", () => {
  it("selects the document's own contents on Ctrl+A", () => {
    render(<Shown />);
    expect(ctrlA()).toBe(false);
    expect(document.getSelection()?.toString()).toBe("TitleBody text");
  });

  it("selects a frame's document alone, from outside the frame too, and a function's element", () => {
    const frame = document.createElement("iframe");
    document.body.append(frame);
    const inner = frame.contentDocument!;
    inner.body.innerHTML = "<p>Chapter one</p>";
    function Framed({ pick }: { pick: "ref" | "fn" }) {
      const ref = useRef<Document>(inner);
      useSelectWithin(pick === "ref" ? ref : () => inner);
      return <nav>Sidebar</nav>;
    }
    for (const pick of ["ref", "fn"] as const) {
      const view = render(<Framed pick={pick} />);
      document.getSelection()?.selectAllChildren(document.body);
      expect(ctrlA()).toBe(false);
      expect(inner.getSelection()?.toString()).toBe("Chapter one");
      expect(document.getSelection()?.toString()).toBe("");
      inner.getSelection()?.removeAllRanges();
      view.unmount();
    }
    frame.remove();
  });

  it("takes Ctrl+A while a radio button of the viewer has the focus", () => {
    const view = render(
      <>
        <input type="radio" aria-label="Sheet" />
        <Shown />
      </>,
    );
    view.getByLabelText("Sheet").focus();
    expect(ctrlA()).toBe(false);
    expect(document.getSelection()?.toString()).toBe("TitleBody text");
  });

  it.each([
    ["in a pane that is not active", false, false],
    ["while a field has the focus", true, true],
  ])("leaves Ctrl+A alone %s", (_, active, inField) => {
    const view = render(<Shown active={active} />);
    if (inField) view.getByLabelText("Find").focus();
    expect(ctrlA()).toBe(true);
    expect(document.getSelection()?.toString()).toBe("");
  });
});
