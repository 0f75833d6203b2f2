import { BufferAttribute, BufferGeometry, DoubleSide, Group, Mesh, type MeshStandardMaterial, Points } from "three";
import { describe, expect, it } from "vitest";
import { assetUrl } from "../host";
import { loadModelObject } from "./objects";
import { countTriangles, meshesOf } from "./triangles";
import { modelResourceUrl } from "./urls";

// Made with this realm's ArrayBuffer, which the loaders test with instanceof.
function bytes(text: string): ArrayBuffer {
  const encoded = new TextEncoder().encode(text);
  const buffer = new ArrayBuffer(encoded.length);
  new Uint8Array(buffer).set(encoded);
  return buffer;
}

const stl = `solid t
facet normal 0 0 0
outer loop
vertex 0 0 0
vertex 1 0 0
vertex 0 1 0
endloop
endfacet
facet normal 0 0 0
outer loop
vertex 1 0 0
vertex 1 1 0
vertex 0 1 0
endloop
endfacet
endsolid t
`;

const ply = (faces: boolean, colours: boolean) => `ply
format ascii 1.0
comment made by hand
element vertex 4
property float x
property float y
property float z
${colours ? "property uchar red\nproperty uchar green\nproperty uchar blue\n" : ""}${faces ? "element face 2\nproperty list uchar int vertex_indices\n" : ""}end_header
${["0 0 0", "1 0 0", "1 1 0", "0 1 0"].map((v) => v + (colours ? " 255 0 0" : "")).join("\n")}
${faces ? "3 0 1 2\n3 0 2 3\n" : ""}`;

const obj = `mtllib shiny.mtl
o first
v 0 0 0
v 1 0 0
v 0 1 0
v 0 0 1
usemtl red
f 1 2 3
usemtl blue
f 1 3 4
o wire
l 1 2
`;

const materialOf = (object: Group) => meshesOf(object).map((m) => m.material as MeshStandardMaterial);

describe("model resources", () => {
  it.each([
    ["data:application/octet-stream;base64,AAAA", "data:application/octet-stream;base64,AAAA"],
    ["blob:kelvara://localhost/1", "blob:kelvara://localhost/1"],
    ["https://a/b", "about:blank"],
    ["//a/b", "about:blank"],
    ["HTTP://a", "about:blank"],
    ["tex%20a.png", assetUrl("/m/x/tex a.png")],
    ["../t.png", assetUrl("/m/t.png")],
    ["%E0%A4%A", assetUrl("/m/x/%E0%A4%A")],
    ["sub/b.bin?x=1", assetUrl("/m/x/sub/b.bin")],
  ])("%s is read from %s", (address, url) => {
    expect(modelResourceUrl("/m/x", address)).toBe(url);
  });
});

describe("triangles", () => {
  const mesh = (positions: number, index?: number) => {
    const geometry = new BufferGeometry();
    geometry.setAttribute("position", new BufferAttribute(new Float32Array(positions * 3), 3));
    if (index !== undefined) geometry.setIndex(new BufferAttribute(new Uint16Array(index), 1));
    return new Mesh(geometry);
  };

  it.each([
    ["indexed", [mesh(8, 36)], 12],
    ["not indexed", [mesh(9)], 3],
    ["several meshes, rounded", [mesh(8, 36), mesh(4), mesh(2)], 14],
    ["points are no shapes", [new Points(mesh(9).geometry)], 0],
  ])("counts %s", (_, children, count) => {
    const group = new Group();
    group.add(...children);
    expect(countTriangles(group)).toBe(count);
  });
});

describe("loadModelObject", () => {
  it("makes an STL one grey mesh, with normals where the file left them 0", async () => {
    const object = (await loadModelObject(bytes(stl), "stl", "/m/t.stl")) as Group;
    const [mesh] = meshesOf(object);
    expect(meshesOf(object)).toHaveLength(1);
    expect([...mesh.geometry.getAttribute("normal").array].slice(0, 3)).toEqual([0, 0, 1]);
    expect(countTriangles(object)).toBe(2);
    expect(materialOf(object)[0].color.getHex()).toBe(0xb8bcc4);
  });

  it("makes an indexed PLY with colours a white mesh with vertex colours", async () => {
    const object = (await loadModelObject(bytes(ply(true, true)), "ply", "/m/c.ply")) as Group;
    const [material] = materialOf(object);
    expect([material.vertexColors, material.color.getHex()]).toEqual([true, 0xffffff]);
    expect(countTriangles(object)).toBe(2);
    expect(meshesOf(object)[0].geometry.getAttribute("normal")).toBeDefined();
  });

  it("finds no mesh in a PLY without faces", async () => {
    const object = (await loadModelObject(bytes(ply(false, false)), "ply", "/m/p.ply")) as Group;
    expect(meshesOf(object)).toHaveLength(0);
  });

  it("gives OBJ meshes one grey double-sided material, whatever the file names, and skips lines", async () => {
    const object = (await loadModelObject(bytes(obj), "obj", "/m/o.obj")) as Group;
    const materials = materialOf(object);
    expect(materials).toHaveLength(1);
    expect(Array.isArray(meshesOf(object)[0].material)).toBe(false);
    expect([materials[0].type, materials[0].color.getHex(), materials[0].side]).toEqual([
      "MeshStandardMaterial",
      0xb8bcc4,
      DoubleSide,
    ]);
    expect(countTriangles(object)).toBe(2);
  });
});
