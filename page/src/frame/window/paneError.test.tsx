import { render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../testing/fakeShell";
import type { DocumentInfo } from "../../viewers/types";

const fake = installFakeShell("main");

const PATH = "/home/ann/Secret Plans/tax return.pdf";
vi.mock("../../viewers/registry", async (original) => ({
  ...(await original<typeof import("../../viewers/registry")>()),
  viewerFor: () => ({
    id: "pdf",
    label: "PDF",
    extensions: ["pdf"],
    layout: "reading",
    Component: () => {
      throw new Error(`cannot read ${PATH}`);
    },
  }),
}));
const { Pane } = await import("./Pane");

const doc: DocumentInfo = { path: PATH, name: "tax return.pdf", ext: "pdf", size: 10, modified: 1, isText: false };
const noop = () => {};

beforeEach(() => {
  fake.reset();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("a viewer that throws while rendering", () => {
  it("is reported with the document's path, so the shell can clean it out", () => {
    render(
      <Pane
        doc={doc}
        documents={[doc]}
        zoom={1}
        onZoom={noop}
        active
        split={false}
        headerToolbar={null}
        drag={null}
        onActivate={noop}
        onClose={noop}
        onPick={noop}
        onDefaults={noop}
        onOpenPath={noop}
        onChanged={noop}
        onError={noop}
      />,
    );
    expect(screen.getByRole("alert")).toHaveTextContent("cannot read");
    const [report] = fake
      .callsOf("report_window_error")
      .map((c) => (c.args as { error: Record<string, unknown> }).error);
    expect(report).toMatchObject({ source: "render", message: `cannot read ${PATH}`, path: PATH });
  });
});
