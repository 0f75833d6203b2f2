import { describe, expect, it } from "vitest";
import { checkGltf, checkMeshCounts } from "./bounds";
import { loadModelObject } from "./objects";

function buffer(parts: (string | Uint8Array)[]): ArrayBuffer {
  const chunks = parts.map((p) => (typeof p === "string" ? new TextEncoder().encode(p) : p));
  const out = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
  let at = 0;
  for (const c of chunks) (out.set(c, at), (at += c.length));
  return out.buffer;
}

// A binary STL whose header claims `claimed` triangles and holds `held`.
function binaryStl(claimed: number, held: number, header = ""): ArrayBuffer {
  const head = new Uint8Array(84);
  head.set(new TextEncoder().encode(header));
  new DataView(head.buffer).setUint32(80, claimed, true);
  return buffer([head, new Uint8Array(held * 50)]);
}

const facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
const small = { triangles: 2, vertices: 4 };

describe("checkMeshCounts", () => {
  it.each([
    [
      "a binary STL claiming 20 million",
      binaryStl(20_000_000, 1),
      "stl",
      undefined,
      "It has 20,000,000 triangles; the viewer draws up to 5,000,000.",
    ],
    ["a binary STL headed solid that fits its count", binaryStl(3, 3, "solid x"), "stl", small, "3 triangles"],
    ["an ASCII STL", buffer(["solid t\n", facet.repeat(3), "endsolid t\n"]), "stl", small, "3 triangles"],
    [
      "a PLY header's faces",
      buffer(["ply\nformat binary_little_endian 1.0\nelement vertex 3\nelement face 9000000\nend_header\n"]),
      "ply",
      undefined,
      "9,000,000 triangles",
    ],
    [
      "a PLY header's vertices",
      buffer(["ply\nformat ascii 1.0\nelement vertex 5\nend_header\n"]),
      "ply",
      small,
      "5 vertices",
    ],
    [
      "OBJ quads, two triangles each",
      buffer(["v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n  f 1 2 3 4\n"]),
      "obj",
      small,
      "4 triangles",
    ],
  ])("refuses %s", (_, bytes, ext, limits, sentence) => {
    expect(() => checkMeshCounts(bytes, ext, limits)).toThrow(sentence);
  });

  it.each([
    ["an STL at the limit", buffer(["solid t\n", facet.repeat(2), "endsolid t\n"]), "stl"],
    ["an OBJ at the limit", buffer(["v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"]), "obj"],
    ["a short file", buffer(["so"]), "stl"],
  ])("takes %s", (_, bytes, ext) => {
    expect(() => checkMeshCounts(bytes, ext, small)).not.toThrow();
  });

  it("refuses before the loader builds anything", async () => {
    await expect(loadModelObject(binaryStl(4_000_000_000, 2), "stl", "/m/big.stl")).rejects.toThrow(
      "It has 4,000,000,000 triangles",
    );
  });
});

describe("checkGltf", () => {
  const gltf = (accessor: object, view: object = { buffer: 0, byteLength: 36 }, length = 36) =>
    buffer([
      JSON.stringify({
        asset: { version: "2.0" },
        buffers: [{ byteLength: length, uri: "data:application/octet-stream;base64," }],
        bufferViews: [view],
        accessors: [{ bufferView: 0, componentType: 5126, type: "VEC3", count: 3, ...accessor }],
        meshes: [{ primitives: [{ attributes: { POSITION: 0 } }] }],
      }),
    ]);
  // A .glb whose binary chunk holds fewer bytes than its buffer declares.
  const glb = (declared: number, held: number) => {
    const json = new TextEncoder().encode(
      JSON.stringify({
        buffers: [{ byteLength: declared }],
        bufferViews: [{ buffer: 0, byteLength: declared }],
        accessors: [{ bufferView: 0, componentType: 5126, type: "VEC3", count: declared / 12 }],
      }).padEnd(200),
    );
    const head = new DataView(new ArrayBuffer(20));
    head.setUint32(0, 0x46546c67, true);
    head.setUint32(4, 2, true);
    head.setUint32(12, json.length, true);
    head.setUint32(16, 0x4e4f534a, true);
    const bin = new DataView(new ArrayBuffer(8));
    bin.setUint32(0, held, true);
    bin.setUint32(4, 0x004e4942, true);
    return buffer([new Uint8Array(head.buffer), json, new Uint8Array(bin.buffer), new Uint8Array(held)]);
  };
  const past = "An accessor reads past the end of its buffer.";

  it.each([
    ["an accessor past its view", gltf({ count: 4 }), past],
    ["an accessor's offset past its view", gltf({ byteOffset: 4 }), past],
    ["a stride past its view", gltf({}, { buffer: 0, byteLength: 36, byteStride: 16 }), past],
    ["a view past its buffer", gltf({}, { buffer: 0, byteLength: 36, byteOffset: 8 }, 40), past],
    ["a view of a buffer that is not there", gltf({}, { buffer: 3, byteLength: 36 }), past],
    [
      "a sparse part past its view",
      gltf({
        sparse: {
          count: 2,
          indices: { bufferView: 0, byteOffset: 30, componentType: 5125 },
          values: { bufferView: 0 },
        },
      }),
      past,
    ],
    ["a .glb whose chunk is shorter than its buffer", glb(1200, 12), past],
    ["a mesh past the limit", gltf({ count: 3 }), "It has 3 vertices; the viewer draws up to 2."],
  ])("refuses %s", (_, bytes, sentence) => {
    expect(() => checkGltf(bytes, { triangles: 1, vertices: 2 })).toThrow(sentence);
  });

  it.each([
    ["a glTF whose accessors fit", gltf({})],
    ["a .glb whose chunk holds its buffer", glb(1200, 1200)],
    ["a text that is no JSON, left to the loader", buffer(["{"])],
  ])("takes %s", (_, bytes) => {
    expect(() => checkGltf(bytes)).not.toThrow();
  });
});
