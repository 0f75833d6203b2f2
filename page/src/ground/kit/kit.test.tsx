import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Columns2 } from "lucide-react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Icon } from "./Icon";
import { IconButton, type IconButtonProps } from "./IconButton";

afterEach(cleanup);

function svgs(container: HTMLElement) {
  return container.querySelectorAll("svg");
}

describe("Icon", () => {
  it.each([
    ["a name", "zoom-in" as const, "lucide-zoom-in"],
    ["a component", Columns2, "lucide-columns-2"],
  ])("draws %s as one hidden svg with the icon class", (_, name, lucideClass) => {
    const { container } = render(<Icon name={name} className="extra" data-x="1" />);
    const found = svgs(container);
    expect(found).toHaveLength(1);
    const svg = found[0];
    expect(svg.classList).toContain("icon");
    expect(svg.classList).toContain("extra");
    expect(svg.classList).toContain(lucideClass);
    expect(svg.getAttribute("aria-hidden")).toBe("true");
    expect(svg.getAttribute("data-x")).toBe("1");
  });

  it.each([
    [undefined, "16", "2.25"],
    [32, "32", "1.125"],
  ])("keeps a 1.5px stroke at size %s", (size, width, stroke) => {
    const { container } = render(<Icon name="document" size={size} />);
    const svg = svgs(container)[0];
    expect(svg.getAttribute("width")).toBe(width);
    expect(svg.getAttribute("stroke-width")).toBe(stroke);
  });
});

describe("IconButton", () => {
  function button(props: Partial<IconButtonProps> = {}) {
    render(<IconButton label="Open" {...props} />);
    return screen.getByRole("button");
  }

  it("with only a label shows the document icon and a tooltip below", () => {
    const b = button();
    expect(b).toHaveAccessibleName("Open");
    expect(b.getAttribute("type")).toBe("button");
    expect(b.dataset.tooltip).toBe("Open");
    expect(b.dataset.placement).toBe("bottom");
    expect(b.hasAttribute("data-tip-align")).toBe(false);
    const icons = b.querySelectorAll("svg");
    expect(icons).toHaveLength(1);
    expect(icons[0].classList).toContain("lucide-file");
  });

  it.each([
    [{}, "bottom"],
    [{ tip: "below" }, "bottom"],
    [{ tip: "above" }, "top"],
    [{ tip: "left" }, "left"],
  ] as const)("places the tooltip for %o at %s", (props, placement) => {
    expect(button(props).dataset.placement).toBe(placement);
  });

  it.each([
    [{ align: "start" }, "start"],
    [{ align: "end" }, "end"],
    [{ align: "center" }, null],
    [{}, null],
  ] as const)("aligns the tooltip for %o as %s", (props, align) => {
    expect(button(props).getAttribute("data-tip-align")).toBe(align);
  });

  it.each([
    [{}, "flat circular"],
    [{ flat: false }, "circular"],
    [{ className: "doc-close" }, "flat circular doc-close"],
    [{ flat: false, className: "sidebar-toggle" }, "circular sidebar-toggle"],
  ] as const)("with %o has classes %s", (props, classes) => {
    expect(button(props).className).toBe(classes);
  });

  it("announces a given name while the label stays the tooltip", () => {
    const b = button({ label: "Close", "aria-label": "Close a.txt", icon: "close" });
    expect(b).toHaveAccessibleName("Close a.txt");
    expect(b.dataset.tooltip).toBe("Close");
    expect(b.querySelector("svg")!.classList).toContain("lucide-x");
  });

  it("shows children instead of an icon", () => {
    const b = button({ children: <span>7</span> });
    expect(b.querySelector("svg")).toBeNull();
    expect(b.textContent).toBe("7");
  });

  it("passes pressed state, disabled and clicks through", async () => {
    const onClick = vi.fn();
    const user = userEvent.setup();
    render(
      <>
        <IconButton label="Split" aria-pressed onClick={onClick} />
        <IconButton label="Join" disabled onClick={onClick} />
      </>,
    );
    const split = screen.getByRole("button", { name: "Split" });
    const join = screen.getByRole("button", { name: "Join" });
    expect(split).toHaveAttribute("aria-pressed", "true");
    expect(join).toBeDisabled();
    await user.click(split);
    await user.click(join);
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it("draws the icon at the given size", () => {
    const svg = button({ icon: "close", iconSize: 12 }).querySelector("svg")!;
    expect(svg.getAttribute("width")).toBe("12");
    expect(svg.getAttribute("stroke-width")).toBe("3");
  });
});

describe("IconButton after a click", () => {
  it("marks a focused button that is pressed, until focus leaves", async () => {
    const user = userEvent.setup();
    render(
      <>
        <IconButton label="Open" />
        <IconButton label="Split" />
      </>,
    );
    const open = screen.getByRole("button", { name: "Open" });
    await user.click(open);
    expect(open).not.toHaveAttribute("data-clicked");
    await user.click(open);
    expect(open).toHaveAttribute("data-clicked");
    await user.tab();
    expect(screen.getByRole("button", { name: "Split" })).toHaveFocus();
    expect(open).not.toHaveAttribute("data-clicked");
  });

  it("still calls the caller's pointer and blur handlers", async () => {
    const onPointerDown = vi.fn();
    const onBlur = vi.fn();
    const user = userEvent.setup();
    render(<IconButton label="Open" onPointerDown={onPointerDown} onBlur={onBlur} />);
    await user.click(screen.getByRole("button"));
    await user.tab();
    expect(onPointerDown).toHaveBeenCalledTimes(1);
    expect(onBlur).toHaveBeenCalledTimes(1);
  });
});
