import { fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { SheetGrid } from "./SheetGrid";
import { TableBuilder } from "./table";

function rows(n: number) {
  const b = new TableBuilder();
  for (let r = 0; r < n; r++) {
    b.cell(r === 0 ? "name" : `item ${r}`, 0);
    b.cell(String(r), 1);
    b.endRow();
  }
  return b.done("S", true);
}

beforeEach(() => {
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(300);
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(600);
});
afterEach(() => vi.restoreAllMocks());

const heads = (root: ParentNode, selector: string) =>
  [...root.querySelectorAll(selector)].map((e) => Number(e.textContent)).sort((a, b) => a - b);

it("pins row 1 in the head and numbers body rows from 2, recycling rows as it scrolls", () => {
  const { container } = render(<SheetGrid table={rows(100)} zoom={1} />);
  const head = container.querySelector(".sheet-head")!;
  expect(head.querySelector(".sheet-header-row .sheet-rowhead")!.textContent).toBe("1");
  expect(head.querySelector(".sheet-header-row .sheet-cell")!.textContent).toBe("name");
  expect([...head.querySelectorAll(".sheet-colhead")].map((e) => e.textContent).slice(0, 3)).toEqual(["A", "B", "C"]);
  const body = heads(container, ".sheet-canvas > .sheet-row .sheet-rowhead");
  expect(body[0]).toBe(2);
  expect(body.length).toBeGreaterThan(300 / 22);
  const number = container.querySelector(".sheet-canvas > .sheet-row .sheet-cell.num")!;
  expect(number.getAttribute("title")).toBe("1");
  // 100 rows make a canvas of head + 99 body rows.
  expect((container.querySelector(".sheet-canvas") as HTMLElement).style.height).toBe(`${44 + 99 * 22}px`);

  const scroll = container.querySelector(".sheet-scroll") as HTMLElement;
  const before = container.querySelectorAll(".sheet-canvas > .sheet-row").length;
  scroll.scrollTop = 1100;
  fireEvent.scroll(scroll);
  const after = heads(container, ".sheet-canvas > .sheet-row .sheet-rowhead");
  expect(after[0]).toBe(1100 / 22 - 8 + 2);
  expect(after[after.length - 1]).toBe(Math.ceil((1100 + 300) / 22) + 8 + 1);
  expect(container.querySelectorAll(".sheet-canvas > .sheet-row").length).toBeLessThanOrEqual(Math.max(before, 64));
});
