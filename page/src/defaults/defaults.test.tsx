import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../testing/fakeShell";
import type { DefaultAppsState } from "./texts";

const fake = installFakeShell("main");
const { DefaultAppsSheet } = await import("./DefaultAppsSheet");

const groupExts: [string, string][] = [
  ["PDF document", "pdf"],
  ["Markdown document", "md markdown mdown mkd mkdn"],
  ["Image", "png jpg jpeg gif webp avif bmp ico svg heic heif tif tiff jxl psd psb"],
  ["Plain text document", "txt text log srt vtt"],
  [
    "Source code",
    "js mjs cjs jsx ts mts cts tsx json jsonc json5 jsonl ndjson yaml yml toml ini cfg conf properties env xml xsd xsl html htm xhtml css scss sass less py pyi rb go rs java kt kts swift c h cpp cc cxx hpp hh hxx mm cs php sh bash zsh fish ps1 bat cmd sql lua r dart scala groovy gradle pl pm ex exs erl hs ml mli clj cljs cljc edn jl zig nix hcl tf vue svelte graphql gql proto diff patch mk cmake rst adoc asciidoc tex ltx sty bib org",
  ],
  ["eBook", "epub"],
  ["Comic book", "cbz cbt"],
];

function state(ours: string[] = [], extra: Partial<DefaultAppsState> = {}): DefaultAppsState {
  return {
    how: "pick",
    asksEach: false,
    blocked: null,
    groups: groupExts.map(([name, exts]) => ({
      name,
      types: exts.split(" ").map((ext) => ({ ext, ours: ours.includes(ext) })),
    })),
    ...extra,
  };
}

async function mount(welcome: boolean, answer: DefaultAppsState = state()) {
  fake.answer("file_types", answer);
  const onClose = vi.fn();
  render(<DefaultAppsSheet welcome={welcome} onClose={onClose} />);
  await screen.findByRole("contentinfo");
  return onClose;
}

const button = (name: string | RegExp) => screen.getByRole("button", { name });
const count = () => document.querySelector(".defaults-count")?.textContent;
const row = (name: string) => screen.getByText(name).closest("label")!;
const note = () => screen.getByRole("status");

afterEach(() => fake.reset());

describe("DefaultAppsSheet, welcome mode", () => {
  it("ticks the suggested kinds and tells which already open here", async () => {
    await mount(true);
    expect(screen.getByRole("heading", { name: "Open files with a double-click" })).toBeInTheDocument();
    for (const kind of ["Markdown", "Plain text", "Pictures", "eBooks", "Comics"])
      expect(within(row(kind)).getByRole("checkbox")).toBeChecked();
    expect(count()).toBe("9 types selected");
    expect(document.querySelector(".defaults-how")).toHaveAttribute("aria-hidden", "true");
  });

  it.each([
    [["md", "markdown"], "Opens here already"],
    [["md"], ".md, .markdown"],
  ])("with %j ours the Markdown row reads %s and stays ticked", async (ours, text) => {
    await mount(true, state(ours));
    expect(within(row("Markdown")).getByRole("checkbox")).toBeChecked();
    expect(within(row("Markdown")).getByText(text)).toBeInTheDocument();
  });

  it("applies the picked types in order and reports the outcome", async () => {
    await mount(true);
    const user = userEvent.setup();
    await user.click(within(row("Plain text")).getByRole("checkbox"));
    await user.click(within(row("Pictures")).getByRole("checkbox"));
    await user.click(within(row("eBooks")).getByRole("checkbox"));
    await user.click(within(row("Comics")).getByRole("checkbox"));
    fake.answer("make_default", { done: ["md", "markdown"], kept: [], reason: null });
    const changed = vi.fn();
    window.addEventListener("defaults-changed", changed);
    await user.click(button("Set as default"));
    expect(fake.callsOf("make_default")[0].args).toEqual({ exts: ["md", "markdown"] });
    expect(await screen.findByRole("status")).toHaveTextContent(
      "Kelvara now opens .md, .markdown. Try it: double-click a .md file in Files. You can change this any time from the Settings menu.",
    );
    expect(note()).toHaveClass("defaults-ok");
    expect(count()).toBe("No types selected");
    expect(changed).toHaveBeenCalled();
    window.removeEventListener("defaults-changed", changed);
  });
});

describe("DefaultAppsSheet, list mode", () => {
  it("drops types from the selection once a refresh reports them ours", async () => {
    await mount(false);
    const user = userEvent.setup();
    await user.click(button("Show Markdown document types"));
    await user.click(button(".md"));
    expect(count()).toBe("1 type selected");
    fake.answer("file_types", state(["md"]));
    await act(async () => window.dispatchEvent(new Event("focus")));
    expect(count()).toBe("1 type open in Kelvara");
    expect(button(".md")).toHaveAttribute("aria-pressed", "true");
    expect(button(".md")).toBeDisabled();
  });

  it.each([
    [
      { done: [], kept: ["cbt"], reason: "This system has no file type for these extensions." },
      ".cbt stayed with its app. This system has no file type for these extensions.",
    ],
    [
      { done: ["md"], kept: ["cbt", "mkdn"], reason: "This system has no file type for these extensions." },
      "Kelvara now opens .md. .cbt, .mkdn stayed with their app. This system has no file type for these extensions.",
    ],
  ])("reports kept extensions as a warning", async (outcome, text) => {
    await mount(false);
    const user = userEvent.setup();
    await user.click(button("All"));
    fake.answer("make_default", outcome);
    await user.click(button("Set as default"));
    expect(await screen.findByRole("status")).toHaveTextContent(text);
    expect(note()).toHaveClass("defaults-warn");
  });

  it("keeps the selection after a rejection, then refreshes and tells the page", async () => {
    await mount(false);
    const user = userEvent.setup();
    await user.click(button("Show Markdown document types"));
    await user.click(button(".md"));
    fake.fail("make_default", "Permission denied (os error 13)");
    const changed = vi.fn();
    window.addEventListener("defaults-changed", changed);
    const before = fake.callsOf("file_types").length;
    await user.click(button("Set as default"));
    expect(await screen.findByRole("status")).toHaveTextContent("Permission denied (os error 13)");
    expect(note()).toHaveClass("defaults-warn");
    expect(count()).toBe("1 type selected");
    expect(fake.callsOf("file_types").length).toBe(before + 1);
    expect(changed).toHaveBeenCalledTimes(1);
    window.removeEventListener("defaults-changed", changed);
  });

  it("cannot apply while the program has no desktop entry", async () => {
    const blocked = "Install Kelvara from its .deb or .rpm package to make it the default.";
    await mount(false, state(["pdf"], { blocked }));
    expect(screen.getByText(blocked)).toBeInTheDocument();
    await userEvent.setup().click(button("All"));
    expect(button("Set as default")).toBeDisabled();
    expect(button("Reapply every type that opens in Kelvara")).toBeDisabled();
  });

  it("searches and collapses a long group", async () => {
    await mount(false);
    const user = userEvent.setup();
    await user.click(button("Show Source code types"));
    const group = button("Hide Source code types").closest(".defaults-group") as HTMLElement;
    const chips = () =>
      within(group)
        .queryAllByRole("button", { pressed: false })
        .map((b) => b.textContent);
    expect(chips()).toHaveLength(12);
    expect(chips().at(-1)).toBe(".jsonl");
    expect(within(group).getByRole("button", { name: "Show all 99" })).toBeInTheDocument();
    const search = within(group).getByRole("searchbox", { name: "Search Source code types" });
    expect(search).toHaveAttribute("placeholder", "Search 99 types");
    await user.type(search, ".JS");
    expect(chips()).toEqual([".js", ".mjs", ".cjs", ".jsx", ".json", ".jsonc", ".json5", ".jsonl", ".ndjson", ".cljs"]);
    await user.clear(search);
    await user.type(search, "zzz");
    expect(within(group).getByText("No type matches .zzz")).toBeInTheDocument();
    await user.click(button("Show Image types"));
    expect(screen.queryByRole("searchbox", { name: "Search Image types" })).toBeNull();
  });

  it("shows single, full and partly picked groups", async () => {
    await mount(false, state(["epub", "cbz"]));
    const user = userEvent.setup();
    const pdf = row("PDF document").closest(".defaults-group") as HTMLElement;
    expect(within(pdf).getByText(".pdf")).toBeInTheDocument();
    expect(within(pdf).queryByRole("button")).toBeNull();
    const epub = within(row("eBook")).getByRole("checkbox");
    expect(epub).toBeChecked();
    expect(epub).toBeDisabled();
    expect(screen.queryByRole("button", { name: "Show eBook types" })).toBeNull();
    const comic = within(row("Comic book")).getByRole("checkbox");
    expect(comic).toBePartiallyChecked();
    await user.click(within(row("Markdown document")).getByRole("checkbox"));
    await user.click(button("Show Image types"));
    await user.click(button(".png"));
    expect(within(row("Image")).getByRole("checkbox")).toBePartiallyChecked();
    expect(button("Hide Image types")).toHaveTextContent("1 of 16");
    expect(button("Show Markdown document types")).toHaveTextContent("All 5");
  });

  it("keeps the newest of two overlapping refreshes", async () => {
    const answers: ((s: DefaultAppsState) => void)[] = [];
    fake.answer("file_types", () => new Promise<DefaultAppsState>((resolve) => answers.push(resolve)));
    render(<DefaultAppsSheet onClose={() => {}} />);
    await act(async () => window.dispatchEvent(new Event("focus")));
    await act(async () => answers[1](state(["pdf"])));
    await act(async () => answers[0](state()));
    expect(count()).toBe("1 type open in Kelvara");
  });

  it("offers the system settings where the program cannot pick", async () => {
    await mount(false, state([], { how: "settings" }));
    fake.fail("open_default_settings", "Only Windows sets default apps in Settings.");
    await userEvent.setup().click(button("Open Settings"));
    expect(await screen.findByRole("status")).toHaveTextContent("Only Windows sets default apps in Settings.");
    expect(note()).toHaveClass("defaults-warn");
  });
});

describe("DefaultAppsSheet, closing", () => {
  it.each([
    [{}, true],
    [{ ctrlKey: true }, false],
    [{ shiftKey: true }, true],
    [{ altKey: true }, false],
  ])("Escape with %j closes: %s", async (mods, closes) => {
    const onClose = await mount(false);
    const order: string[] = [];
    const changed = () => order.push("changed");
    window.addEventListener("defaults-changed", changed);
    onClose.mockImplementation(() => order.push("close"));
    fireEvent.keyDown(window, { key: "Escape", ...mods });
    expect(order).toEqual(closes ? ["changed", "close"] : []);
    window.removeEventListener("defaults-changed", changed);
  });

  it("stays open while saving", async () => {
    const onClose = await mount(false);
    const user = userEvent.setup();
    await user.click(button("All"));
    fake.answer("make_default", () => new Promise(() => {}));
    await user.click(button("Set as default"));
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseDown(document.querySelector(".side-sheet-backdrop")!);
    expect(button("Close")).toBeDisabled();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByText("Saving")).toBeInTheDocument();
  });

  it("closes on a press on the backdrop, not inside the sheet", async () => {
    const onClose = await mount(false);
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.querySelector(".side-sheet-backdrop")!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
