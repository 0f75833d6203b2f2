import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeShell } from "../../../testing/fakeShell";

const fake = installFakeShell("main");
const { SheetGrid } = await import("./SheetGrid");
const { TableBuilder } = await import("./table");

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(300);
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(600);
});
afterEach(() => {
  vi.restoreAllMocks();
  fake.reset();
});

const keys = (key: string) =>
  act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key, ctrlKey: true, bubbles: true })));

it("Ctrl+A selects every cell, rows out of view too, and Ctrl+C copies them as a sheet program does", () => {
  const b = new TableBuilder();
  const rows = [
    ["name", "note"],
    ["a\tb", 'say "hi"'],
    ["", "two\nlines"],
    ...Array.from({ length: 200 }, (_, i) => [`r${i}`]),
  ];
  for (const row of rows) {
    for (const cell of row) b.cell(cell, 0);
    b.endRow();
  }
  const { container } = render(<SheetGrid table={b.done("S", true)} zoom={1} />);
  const scroll = container.querySelector(".sheet-scroll")!;
  keys("a");
  expect(scroll).toHaveClass("sheet-all-selected");
  expect(document.getSelection()?.rangeCount ?? 0).toBe(0);
  keys("c");
  const tail = Array.from({ length: 200 }, (_, i) => `r${i}\n`).join("");
  const text = `name\tnote\n"a\tb"\t"say ""hi"""\n\t"two\nlines"\n${tail}`;
  expect(fake.callsOf("plugin:clipboard-manager|write_text").map((c) => c.args)).toEqual([{ text }]);
  act(() => void window.dispatchEvent(new PointerEvent("pointerdown")));
  expect(scroll).not.toHaveClass("sheet-all-selected");
});
