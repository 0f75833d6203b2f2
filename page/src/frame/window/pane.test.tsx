import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { unsupportedSentence } from "./UnsupportedPage";
import { ZoomButtons } from "./ZoomButtons";
import { stepZoom } from "./zoom";

describe("zoom steps", () => {
  it.each([
    [0.5, 1, 0.67],
    [3, -1, 2.5],
    [0.5, -1, 0.5],
    [3, 1, 3],
    [1, 1, 1.15],
    [0.9, 1, 1.15],
  ] as const)("%s stepped %i gives %s", (zoom, direction, expected) => {
    expect(stepZoom(zoom, direction)).toBe(expected);
  });

  it.each([
    [0.5, true, false],
    [1, false, false],
    [3, false, true],
  ])("at %s Smaller disabled %s, Bigger disabled %s", async (zoom, smaller, bigger) => {
    const onZoom = vi.fn();
    render(<ZoomButtons zoom={zoom} onZoom={onZoom} />);
    const small = screen.getByRole("button", { name: "Smaller (Ctrl+-)" });
    const big = screen.getByRole("button", { name: "Bigger (Ctrl++)" });
    expect([small.hasAttribute("disabled"), big.hasAttribute("disabled")]).toEqual([smaller, bigger]);
    await userEvent.click(smaller ? big : small);
    expect(onZoom).toHaveBeenCalledWith(stepZoom(zoom, smaller ? 1 : -1));
  });
});

describe("Can't show this yet", () => {
  it.each([
    ["xyz", "Kelvara does not know how to show .xyz files yet."],
    ["", "Kelvara does not know how to show this kind of file yet."],
  ])("with extension %j says %s", (ext, sentence) => {
    expect(unsupportedSentence(ext)).toBe(sentence);
  });
});
