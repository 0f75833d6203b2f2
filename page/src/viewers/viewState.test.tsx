import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { purgeViewState, useViewState } from "./viewState";

describe("useViewState", () => {
  it("shares a value per path and name until the document is purged", () => {
    const first = renderHook(({ path, name }) => useViewState({ path }, name, 0), {
      initialProps: { path: "/a", name: "page" },
    });
    expect(first.result.current[0]).toBe(0);
    act(() => first.result.current[1](4));
    expect(first.result.current[0]).toBe(4);

    // Another document reads its own value, and coming back reads the stored one.
    first.rerender({ path: "/b", name: "page" });
    expect(first.result.current[0]).toBe(0);
    first.rerender({ path: "/a", name: "slide" });
    expect(first.result.current[0]).toBe(0);
    first.rerender({ path: "/a", name: "page" });
    expect(first.result.current[0]).toBe(4);

    // A second pane showing the same path starts at the stored value.
    const second = renderHook(() => useViewState({ path: "/a" }, "page", 0));
    expect(second.result.current[0]).toBe(4);

    const other = renderHook(() => useViewState({ path: "/a2" }, "page", 0));
    act(() => other.result.current[1](9));

    purgeViewState("/a");
    expect(renderHook(() => useViewState({ path: "/a" }, "page", 0)).result.current[0]).toBe(0);
    expect(renderHook(() => useViewState({ path: "/a2" }, "page", 0)).result.current[0]).toBe(9);
  });
});
