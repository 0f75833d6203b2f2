import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { JsonTree } from "./JsonTree";
import { type JsonChildren, JsonPart, TREE_PAGE } from "./jsonParts";

afterEach(cleanup);

// A part of `count` items of which the first `sent` came with it.
function items(count: number, sent: number, item: (i: number) => unknown = (i) => i): JsonPart {
  return new JsonPart(
    [],
    true,
    count,
    Array.from({ length: sent }, (_, i) => [i, item(i)]),
  );
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

describe("a tree whose branches are held elsewhere", () => {
  it("asks for a folded branch's children when it unfolds, once", async () => {
    const fetch = vi.fn<JsonChildren>(async (path) => [["leaf", `under ${path.join("/")}`]]);
    // Under an open branch, so the items start folded.
    const rows = new JsonPart(
      ["rows"],
      true,
      3,
      [0, 1, 2].map((i) => [i, new JsonPart(["rows", i], false, 1)]),
    );
    render(<JsonTree value={new JsonPart([], false, 1, [["rows", rows]])} fetch={fetch} />);
    expect(fetch).not.toHaveBeenCalled();
    const unfold = screen.getByRole("button", { name: "Unfold item 1" });
    fireEvent.click(unfold);
    await settle();
    expect(fetch.mock.calls).toEqual([[["rows", 1], 0, 1, 2]]);
    expect(screen.getByText('"under rows/1"')).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Fold item 1" }));
    fireEvent.click(screen.getByRole("button", { name: "Unfold item 1" }));
    await settle();
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(screen.getByText('"under rows/1"')).toBeInTheDocument();
  });

  it("asks for the next page past the children it was sent", async () => {
    const count = TREE_PAGE * 2 + 50;
    const fetch = vi.fn<JsonChildren>(async (_path, from, to) =>
      Array.from({ length: to - from }, (_, i) => [from + i, from + i]),
    );
    const { container } = render(<JsonTree value={items(count, TREE_PAGE)} fetch={fetch} />);
    expect(container.querySelectorAll(".code-json-index")).toHaveLength(TREE_PAGE);
    fireEvent.click(screen.getByRole("button", { name: `Show ${TREE_PAGE} more of ${count - TREE_PAGE}` }));
    await settle();
    expect(fetch.mock.calls).toEqual([[[], TREE_PAGE, TREE_PAGE * 2, 0]]);
    expect(container.querySelectorAll(".code-json-index")).toHaveLength(TREE_PAGE * 2);
    fireEvent.click(screen.getByRole("button", { name: "Show 50 more of 50" }));
    await settle();
    expect(fetch.mock.calls[1]).toEqual([[], TREE_PAGE * 2, count, 0]);
    expect(container.querySelectorAll(".code-json-index")).toHaveLength(count);
    expect(screen.queryByRole("button", { name: /^Show/ })).toBeNull();
  });
});
