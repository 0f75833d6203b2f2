import { deflateSync } from "fflate";
import { describe, expect, it } from "vitest";
import { DRAWIO_UNPACKED_BYTES, drawDrawio, drawDrawioPart } from "./drawio";

const model = (cells: string) =>
  `<mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/>${cells}</root></mxGraphModel>`;
const file = (cells: string) => `<mxfile><diagram id="p1" name="One">${model(cells)}</diagram></mxfile>`;
const vertex = (id: string, style: string, geometry: string, value = "", parent = "1") =>
  `<mxCell id="${id}" value="${value}" style="${style}" vertex="1" parent="${parent}"><mxGeometry ${geometry} as="geometry"/></mxCell>`;
const edge = (id: string, attributes: string, style = "", inside = "") =>
  `<mxCell id="${id}" style="${style}" edge="1" parent="1" ${attributes}><mxGeometry relative="1" as="geometry">${inside}</mxGeometry></mxCell>`;

const boxA = vertex("a", "rounded=0;whiteSpace=wrap;html=1;", 'x="0" y="0" width="100" height="40"', "Start");
const boxB = vertex("b", "ellipse;", 'x="200" y="0" width="100" height="40"', "End");
const arrow = edge("e", 'source="a" target="b"', "endArrow=classic;");

function packed(xml: string): string {
  const bytes = deflateSync(new TextEncoder().encode(encodeURIComponent(xml)));
  return btoa(String.fromCharCode(...bytes));
}

const draw = (cells: string) => drawDrawio(file(cells));
const serialise = (root: Element) => new XMLSerializer().serializeToString(root);
const texts = (root: Element) => [...root.querySelectorAll("text")].map((t) => t.textContent);

describe("drawDrawio", () => {
  it("draws the packed form as the plain one, and only the first page", () => {
    const two = `<diagram id="p2" name="Two">${model(vertex("z", "", 'x="900" y="900" width="10" height="10"', "PAGE TWO"))}</diagram>`;
    const plain = `<mxfile>${file(boxA + boxB + arrow).slice(8, -9)}${two}</mxfile>`;
    const squeezed = `<mxfile><diagram id="p1">\n  ${packed(model(boxA + boxB + arrow))}\n</diagram><diagram id="p2">${packed(
      model(vertex("z", "", 'x="900" y="900" width="10" height="10"', "PAGE TWO")),
    )}</diagram></mxfile>`;
    const a = serialise(drawDrawio(plain));
    expect(a).toBe(serialise(drawDrawio(squeezed)));
    expect(a).toContain("Start");
    expect(a).not.toContain("PAGE TWO");
  });

  it("draws the shapes by style", () => {
    const root = draw(
      vertex("t", "strokeColor=none;fillColor=none;", 'x="0" y="0" width="50" height="20"', "just text") +
        vertex("w", "fillColor=none;strokeColor=#ff0000;", 'x="0" y="50" width="50" height="20"') +
        vertex("r", "rhombus;", 'x="0" y="100" width="40" height="20"') +
        vertex("g", "group;", 'x="100" y="0" width="80" height="80"') +
        vertex("gc", "rounded=1;", 'x="10" y="10" width="20" height="40"', "", "g"),
    );
    const rects = [...root.querySelectorAll("rect")].slice(1); // the first is the background
    // The label-only vertex and the group draw nothing; the child sits inside the group.
    expect(
      rects.map((r) => [r.getAttribute("x"), r.getAttribute("y"), r.getAttribute("fill"), r.getAttribute("stroke")]),
    ).toEqual([
      ["0", "50", "#ffffff", "#ff0000"],
      ["110", "10", "#ffffff", "#000000"],
    ]);
    expect(rects[1].getAttribute("rx")).toBe("3");
    expect(root.querySelector("polygon")?.getAttribute("points")).toBe("20,100 40,110 20,120 0,110");
    expect(texts(root)).toEqual(["just text"]);
  });

  it.each([
    ["an html label", "html=1;", "a&lt;br&gt;b", ["a", "b"]],
    ["div ends", "html=1;", "&lt;div&gt;a&lt;/div&gt;&lt;div&gt;b&lt;/div&gt;&lt;br&gt;", ["a", "b"]],
    ["a plain label", "", "a&lt;br&gt;b", ["a<br>b"]],
  ])("turns %s into lines", (_, style, value, lines) => {
    const root = draw(vertex("v", style, 'x="0" y="0" width="80" height="40"', value));
    expect([...root.querySelectorAll("tspan")].map((s) => s.textContent)).toEqual(lines);
  });

  it("places labels: a swimlane's at the top, others about the middle, bold for odd fontStyle", () => {
    const root = draw(
      vertex("s", "swimlane;fontSize=10;", 'x="0" y="100" width="80" height="200"', "Lane") +
        vertex("m", "fontStyle=3;", 'x="200" y="0" width="80" height="40"', "Mid"),
    );
    const [lane, mid] = [...root.querySelectorAll("text")];
    expect(Number(lane.getAttribute("y"))).toBeCloseTo(113);
    expect(Number(mid.getAttribute("y"))).toBeCloseTo(20 + 12 * 0.35);
    expect([lane.getAttribute("font-weight"), mid.getAttribute("font-weight")]).toEqual([null, "bold"]);
  });

  it("draws edges from border to border, dashed and with heads as styled", () => {
    const root = draw(boxA + boxB + edge("e", 'source="a" target="b"', "dashed=1;endArrow=none;startArrow=block;"));
    const line = root.querySelector("polyline")!;
    expect(line.getAttribute("points")).toBe("100,20 200,20");
    expect(line.getAttribute("stroke-dasharray")).toBe("6 4");
    // Only the start's head, pointing at the source.
    const heads = [...root.querySelectorAll("polygon")];
    expect(heads.map((h) => h.getAttribute("points")!.split(" ")[0])).toEqual(["100,20"]);
  });

  it("takes an edge's loose ends from its points and drops missing ones", () => {
    const root = draw(
      boxB +
        edge(
          "e",
          'target="b"',
          "",
          '<mxPoint x="-50" y="20" as="sourcePoint"/><Array as="points"><mxPoint x="0" y="100"/><mxPoint x="nope" y="1"/></Array>',
        ),
    );
    const points = root.querySelector("polyline")!.getAttribute("points")!.split(" ");
    expect(points.slice(0, 2)).toEqual(["-50,20", "0,100"]);
    expect(points).toHaveLength(3);
    expect(root.querySelectorAll("polygon")).toHaveLength(1);
  });

  it("draws an edge's label child at the edge's middle without moving the bounds", () => {
    const plain = draw(boxA + boxB + arrow);
    const labelled = draw(
      boxA +
        boxB +
        arrow +
        `<mxCell id="l" value="yes" style="edgeLabel;html=1;" vertex="1" connectable="0" parent="e"><mxGeometry x="-0.2" relative="1" as="geometry"><mxPoint x="0" y="-10" as="offset"/></mxGeometry></mxCell>`,
    );
    expect(labelled.getAttribute("viewBox")).toBe(plain.getAttribute("viewBox"));
    const label = [...labelled.querySelectorAll("text")].find((t) => t.textContent === "yes")!;
    expect([label.getAttribute("x"), label.getAttribute("y")]).toEqual(["150", "6"]);
    expect(label.getAttribute("stroke")).toBe("#ffffff");
    expect(labelled.querySelectorAll("rect")).toHaveLength(plain.querySelectorAll("rect").length);
  });

  it("takes a wrapped cell's id and label from its wrapper", () => {
    const wrapped = `<UserObject label="Linked" link="https://example.invalid" id="a"><mxCell style="" vertex="1" parent="1"><mxGeometry x="0" y="0" width="100" height="40" as="geometry"/></mxCell></UserObject>`;
    const root = draw(wrapped + boxB + arrow);
    expect(texts(root)).toContain("Linked");
    expect(root.querySelector("polyline")?.getAttribute("points")).toBe("100,20 200,20");
  });

  it("survives a parent cycle and missing sizes", () => {
    const root = draw(
      vertex("p", "", 'x="10" y="10" width="20" height="20"', "", "q") +
        vertex("q", "", 'x="5" y="5" width="20"', "", "p") +
        vertex("n", "", 'x="50" width="abc" height="10"', "n"),
    );
    expect(serialise(root)).not.toMatch(/NaN|Infinity/);
    expect(root.getAttribute("viewBox")).toMatch(/^[-\d. ]+$/);
  });

  it("leaves no picture of an html label in the drawing", () => {
    const root = draw(
      vertex(
        "v",
        "html=1;",
        'x="0" y="0" width="80" height="40"',
        "&lt;img src=&quot;https://127.0.0.1:8443/x&quot;&gt;seen",
      ),
    );
    expect(root.querySelector("image, img")).toBeNull();
    expect(serialise(root)).not.toContain("8443");
    expect(texts(root)).toEqual(["seen"]);
  });

  it("stops inflating past the limit", () => {
    const big = packed(model(vertex("v", "", 'x="0" y="0" width="1" height="1"', "x".repeat(50_000))));
    expect(() => drawDrawio(`<mxfile><diagram>${big}</diagram></mxfile>`, 10_000)).toThrow(
      "It unpacks to more than 32 MB.",
    );
    expect(() => drawDrawio(`<mxfile><diagram>${big}</diagram></mxfile>`)).not.toThrow();
  });

  it("places an edge's own points inside its container, as the container's vertices", () => {
    const lane = vertex("lane", "swimlane;", 'x="400" y="300" width="200" height="300"', "Lane");
    const inner = vertex("in", "", 'x="20" y="40" width="60" height="30"', "Step", "lane");
    const loose = `<mxCell id="e" edge="1" parent="lane" source="in"><mxGeometry relative="1" as="geometry"><mxPoint x="150" y="250" as="targetPoint"/><Array as="points"><mxPoint x="150" y="55"/></Array></mxGeometry></mxCell>`;
    const root = draw(lane + inner + loose);
    const points = root
      .querySelector("polyline")!
      .getAttribute("points")!
      .split(" ")
      .map((p) => p.split(",").map(Number));
    expect(points.at(-1)).toEqual([550, 550]);
    for (const [x, y] of points) {
      expect(x).toBeGreaterThanOrEqual(400);
      expect(x).toBeLessThanOrEqual(600);
      expect(y).toBeGreaterThanOrEqual(300);
      expect(y).toBeLessThanOrEqual(600);
    }
    expect(root.getAttribute("viewBox")).toBe("380 280 240 340");
  });

  it("draws the first cells of a wide drawing and says how many were left out", () => {
    const many = Array.from({ length: 30 }, (_, i) =>
      vertex(`v${i}`, "", `x="${i * 10}" y="0" width="5" height="5"`),
    ).join("");
    const { root, note } = drawDrawioPart(file(many), DRAWIO_UNPACKED_BYTES, 12);
    expect(root.querySelectorAll("rect").length).toBe(1 + 10);
    expect(note).toBe("Only the first 12 of 32 cells are drawn.");
    expect(drawDrawioPart(file(many)).note).toBeUndefined();
  });

  it("cuts a packed wide model and counts the cells of the first page only", () => {
    const many = Array.from({ length: 30 }, (_, i) => vertex(`v${i}`, "", `x="${i * 10}" y="0" width="5" height="5"`));
    const text = `<mxfile><diagram>${packed(model(many.join("")))}</diagram><diagram>${model(many.join(""))}</diagram></mxfile>`;
    const { root, note } = drawDrawioPart(text, DRAWIO_UNPACKED_BYTES, 12);
    expect(root.querySelectorAll("rect").length).toBe(1 + 10);
    expect(note).toBe("Only the first 12 of 32 cells are drawn.");
  });

  it("refuses declared entities in a wide drawing", () => {
    const many = Array.from({ length: 30 }, (_, i) => vertex(`v${i}`, "&a;", `x="${i}" y="0" width="5" height="5"`));
    const text = `<!DOCTYPE m [<!ENTITY a "aaaa">]>${file(many.join(""))}`;
    expect(() => drawDrawioPart(text, DRAWIO_UNPACKED_BYTES, 12)).toThrow("This diagram's XML is damaged.");
  });

  it.each([
    ["no pages", "<mxfile><diagram> </diagram></mxfile>", "This diagram has no pages."],
    ["no diagram at all", "<mxfile/>", "This diagram has no pages."],
    ["not deflate", "<mxfile><diagram>AAAAAAAA</diagram></mxfile>", "This diagram could not be unpacked."],
    ["not Base64", "<mxfile><diagram>*** ***</diagram></mxfile>", "This diagram could not be unpacked."],
    [
      "no model inside",
      `<mxfile><diagram>${packed("<nothing/>")}</diagram></mxfile>`,
      "This diagram could not be unpacked.",
    ],
    ["an empty page", file(""), "This diagram is empty."],
    ["damaged XML", "<mxfile><diagram>", "This diagram's XML is damaged."],
    ["declared entities", '<!DOCTYPE m [<!ENTITY a "aaaa">]><mxfile>&a;</mxfile>', "This diagram's XML is damaged."],
    [
      'entities after a ">" in a quoted SYSTEM identifier',
      '<!DOCTYPE m SYSTEM "x>y" [<!ENTITY a "aaaa">]><mxfile>&a;</mxfile>',
      "This diagram's XML is damaged.",
    ],
    [
      'entities after a ">" in a quoted PUBLIC identifier',
      "<!DOCTYPE m PUBLIC '-//A>B' 'c' [<!ENTITY a \"aaaa\">]><mxfile>&a;</mxfile>",
      "This diagram's XML is damaged.",
    ],
  ])("fails for %s", (_, text, message) => {
    expect(() => drawDrawio(text)).toThrow(message);
  });
});
