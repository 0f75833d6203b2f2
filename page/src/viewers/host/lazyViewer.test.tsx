import { act, render, screen } from "@testing-library/react";
import { Component, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import type { ViewerProps } from "../types";
import { lazyViewer } from "./lazyViewer";

const props = {
  doc: { path: "/a.txt", name: "a.txt", ext: "txt", size: 1, modified: 0, isText: true },
  zoom: 1,
  onOpenPath: () => {},
} satisfies ViewerProps;

class Catch extends Component<{ children: ReactNode }, { error: string | null }> {
  state = { error: null as string | null };
  static getDerivedStateFromError(e: unknown) {
    return { error: String(e) };
  }
  render() {
    return this.state.error ?? this.props.children;
  }
}

describe("lazyViewer", () => {
  it("shows the loading message until the code is in, then the viewer; later opens show it at once", async () => {
    let done!: () => void;
    const load = vi.fn(
      () =>
        new Promise<{ default: (p: ViewerProps) => ReactNode }>((resolve) => {
          done = () => resolve({ default: (p) => <p>viewer of {p.doc.name}</p> });
        }),
    );
    const Viewer = lazyViewer(load);
    const first = render(<Viewer {...props} />);
    expect(screen.getByText(/loading/i)).toBeInTheDocument();
    await act(async () => done());
    expect(screen.getByText("viewer of a.txt")).toBeInTheDocument();
    first.unmount();

    render(<Viewer {...props} />);
    expect(screen.getByText("viewer of a.txt")).toBeInTheDocument();
    expect(screen.queryByText(/loading/i)).toBeNull();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("hands a failed load to the error boundary, and a later open tries again", async () => {
    const load = vi
      .fn()
      .mockRejectedValueOnce(new TypeError("Importing a module script failed."))
      .mockResolvedValueOnce({ default: () => <p>back</p> });
    const Viewer = lazyViewer(load);
    vi.spyOn(console, "error").mockImplementation(() => {});
    const first = render(
      <Catch>
        <Viewer {...props} />
      </Catch>,
    );
    expect(await screen.findByText("TypeError: Importing a module script failed.")).toBeInTheDocument();
    first.unmount();
    render(<Viewer {...props} />);
    expect(await screen.findByText("back")).toBeInTheDocument();
    vi.restoreAllMocks();
  });
});
