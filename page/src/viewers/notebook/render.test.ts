import { describe, expect, it } from "vitest";
import { renderNotebook } from "./render";

const png = "iVBORw0KGgo=";

function nb(cells: unknown[], metadata: unknown = {}): string {
  return JSON.stringify({ cells, metadata, nbformat: 4 });
}

function code(outputs: unknown[], extra: Record<string, unknown> = {}) {
  return { cell_type: "code", source: "x = 1", execution_count: 5, outputs, ...extra };
}

function shown(text: string) {
  const rendered = renderNotebook(text, "/nb");
  const root = document.createElement("div");
  root.append(rendered.tree);
  return { root, ...rendered };
}

const texts = (root: Element, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);

describe("renderNotebook", () => {
  it("counts cells of both formats and shows old code cells' input", () => {
    expect(shown(nb([code([]), { cell_type: "markdown", source: "a" }, { cell_type: "raw", source: "r" }])).cells).toBe(
      3,
    );
    const cell = (n: number) => ({ cell_type: "code", input: [`in${n}`], prompt_number: n, outputs: [] });
    const old = JSON.stringify({
      worksheets: [{ cells: [cell(1), cell(2), cell(3)] }, { cells: [cell(4), cell(5), cell(6), cell(7)] }],
    });
    const { root, cells } = shown(old);
    expect(cells).toBe(7);
    expect(texts(root, ".notebook-source")[0]).toBe("in1");
    expect(texts(root, ".notebook-prompt")[6]).toBe("In [7]:");
    expect(shown("{}")).toMatchObject({ cells: 0 });
    expect(shown("{}").root.innerHTML).toBe("");
  });

  const stdout = { output_type: "stream", name: "stdout", text: "o" };
  it.each([
    [5, ["In [5]:", "Out [5]:"]],
    [null, ["In [ ]:", ""]],
    [0, ["In [0]:", ""]],
    ["5<b>", ["In [ ]:", ""]],
  ])("execution count %j", (count, prompts) => {
    const { root } = shown(nb([code([stdout], { execution_count: count })]));
    expect(texts(root, ".notebook-prompt")).toEqual(prompts);
    expect(root.querySelector("b")).toBeNull();
  });

  it.each([
    ["png over text", { "image/png": png, "text/plain": "fig" }, `data:image/png;base64,${png}`],
    ["wrapped list", { "image/png": ["iVBORw0K\n", " Ggo=\n"] }, `data:image/png;base64,${png}`],
  ])("pictures: %s", (_, data, src) => {
    const { root } = shown(nb([code([{ output_type: "display_data", data }])]));
    const imgs = root.querySelectorAll("img.notebook-picture");
    expect(imgs).toHaveLength(1);
    expect(imgs[0].getAttribute("src")).toBe(src);
    expect(root.querySelector(".notebook-outputs pre")).toBeNull();
  });

  it("refuses raster data that is not base64 and falls through", () => {
    const data = { "image/png": 'x"><img src=x onerror=alert(1)>', "text/plain": "plain" };
    const { root } = shown(nb([code([{ output_type: "display_data", data }])]));
    expect(root.querySelectorAll("img")).toHaveLength(0);
    expect(root.querySelector("[onerror]")).toBeNull();
    expect(texts(root, ".notebook-outputs pre")).toEqual(["plain"]);
  });

  it.each([
    ["µ label", "<svg><text>µ – 図</text></svg>"],
    ["large", `<svg><text>${"µ".repeat(800_000)}</text></svg>`],
  ])("svg %s encodes as UTF-8 base64, held for the SVG door", (_, svg) => {
    const { root } = shown(nb([code([{ output_type: "display_data", data: { "image/svg+xml": svg } }])]));
    const img = root.querySelector("img")!;
    expect(img.hasAttribute("src")).toBe(false);
    const src = img.getAttribute("data-svg-src")!;
    const bytes = Buffer.from(src.replace("data:image/svg+xml;base64,", ""), "base64");
    expect(bytes.toString("utf8") === svg).toBe(true);
  });

  it("cleans HTML outputs and holds remote pictures", () => {
    const html =
      '<p style="color:red">t</p><script>x()</script><style>p{}</style><img src="https://127.0.0.1:8443/x.png" alt="A">';
    const { root } = shown(
      nb([code([{ output_type: "display_data", data: { "text/html": html, "text/plain": "p" } }])]),
    );
    const block = root.querySelector(".notebook-outputs")!;
    expect(block.children).toHaveLength(1);
    expect(block.firstElementChild!.className).toBe("notebook-html");
    expect(block.querySelector("script, style, [style], img")).toBeNull();
    expect(block.textContent).toContain("A");
  });

  it.each([
    [
      { output_type: "stream", name: "stderr", text: "\x1b[0;31mWarn\x1b[0m" },
      "pre.notebook-text.notebook-stderr",
      "Warn",
    ],
    [
      { output_type: "error", ename: "E", evalue: "v", traceback: ["\x1b[31mline1", "line2\x1b[0m"] },
      "pre.notebook-error",
      "line1\nline2",
    ],
    [{ output_type: "error", ename: "ValueError", evalue: "bad" }, "pre.notebook-error", "ValueError: bad"],
    [{ output_type: "execute_result", data: { "application/json": { a: [1] } } }, "pre", '{\n  "a": [\n    1\n  ]\n}'],
    [{ output_type: "execute_result", data: { "text/latex": "$x<1$" } }, "pre", "$x<1$"],
  ])("output %#", (output, selector, text) => {
    const { root } = shown(nb([code([output])]));
    expect(root.querySelector(`.notebook-outputs ${selector}`)?.textContent).toBe(text);
  });

  it("replaces every use of an attachment, whatever its name holds", () => {
    const cell = {
      cell_type: "markdown",
      source: ["![a](attachment:a(1).png) ", "![b](attachment:a(1).png)"],
      attachments: { "a(1).png": { "image/png": ["iVBORw0K\n", "Ggo="] } },
    };
    const { root } = shown(nb([cell]));
    const srcs = [...root.querySelectorAll(".notebook-markdown img")].map((img) => img.getAttribute("src"));
    expect(srcs).toEqual([`data:image/png;base64,${png}`, `data:image/png;base64,${png}`]);
  });

  it.each([
    [{ kernelspec: { display_name: "Python 3 (ipykernel)", language: "python" } }, "Python 3 (ipykernel)"],
    [{ kernelspec: { language: "R" } }, "r"],
    [{}, "python"],
  ])("kernel of %j", (metadata, kernel) => {
    expect(renderNotebook(nb([], metadata), "/").kernel).toBe(kernel);
  });

  it("builds the cells and outputs within its limits and counts the rest", () => {
    const stream = (i: number) => ({ output_type: "stream", name: "stdout", text: `line ${i}` });
    const many = nb([
      code([0, 1, 2].map(stream)),
      code([3, 4].map(stream)),
      code([5].map(stream)),
      { cell_type: "markdown", source: "# last" },
    ]);
    const rendered = renderNotebook(many, "/nb", { cells: 3, outputs: 4 });
    const root = document.createElement("div");
    root.append(rendered.tree);
    expect(rendered.cells).toBe(4);
    expect(texts(root, ".notebook-text")).toEqual(["line 0", "line 1", "line 2", "line 3"]);
    expect(texts(root, ".notebook-more")).toEqual([
      "1 more output is not shown.",
      "1 more output is not shown.",
      "1 more cell is not shown.",
    ]);
  });

  it("throws on text that is not JSON", () => {
    expect(() => renderNotebook("{", "/")).toThrow();
  });
});
