import { describe, expect, it } from "vitest";
import { svgAsXml } from "./mermaid";
import { pictureOnlyFromData } from "./mermaidText";

describe("image shapes take only data: pictures", () => {
  const web = "https://127.0.0.1:9/x.png";
  it.each([
    [`A@{ img: "${web}", label: "a" }`, `A@{ img: "", label: "a" }`],
    [`A@{ shape: image, img: '${web}' }`, `A@{ shape: image, img: "" }`],
    [`A@{ "img": ${web}, h: 60 }`, `A@{ img: "", h: 60 }`],
    [`A@{\n  img: ${web}\n  pos: b\n}`, `A@{\n  img: ""\n  pos: b\n}`],
    [`A@{ "\\x69mg": "${web}" }`, `A@{}`],
    [`A@{ img: "\\x68ttps://127.0.0.1:9/x.png" }`, `A@{}`],
  ])("%j", (text, out) => {
    expect(pictureOnlyFromData(`flowchart TD\n  ${text}\n`)).toBe(`flowchart TD\n  ${out}\n`);
  });

  it("keeps data: pictures and other shape data", () => {
    const text = `flowchart TD\n  A@{ img: "data:image/png;base64,AAAA", label: "Photo" }\n  B@{ shape: rect }\n`;
    expect(pictureOnlyFromData(text)).toBe(text);
  });
});

describe("svgAsXml", () => {
  it("gives a foreignObject's label elements their namespace", () => {
    const markup =
      '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><style>#a > g { fill: red }</style><foreignObject width="10" height="10"><div class="label">Make tea<br>now</div></foreignObject></svg>';
    const doc = new DOMParser().parseFromString(svgAsXml(markup), "image/svg+xml");
    expect(doc.getElementsByTagName("parsererror")).toHaveLength(0);
    const div = doc.getElementsByTagName("div")[0];
    expect(div.namespaceURI).toBe("http://www.w3.org/1999/xhtml");
    expect(div.textContent).toBe("Make teanow");
    expect(doc.querySelector("style")?.textContent).toBe("#a > g { fill: red }");
  });
});
