// What a model claims to hold, checked before any geometry is built: the
// counts in its header or lines, and for glTF every accessor against its buffer.

/** The most triangles, and vertices, a model may have to be drawn. */
export const MODEL_LIMITS = { triangles: 5_000_000, vertices: 5_000_000 };

const number = (n: number) => n.toLocaleString("en-US");

function tooMany(count: number, what: "triangles" | "vertices", limits = MODEL_LIMITS): Error {
  return new Error(`It has ${number(count)} ${what}; the viewer draws up to ${number(limits[what])}.`);
}

/** Throws the sentence for an STL, PLY or OBJ whose counts pass the limits. */
export function checkMeshCounts(bytes: ArrayBuffer, ext: string, limits = MODEL_LIMITS): void {
  const view = new Uint8Array(bytes);
  let triangles = 0;
  let vertices = 0;
  if (ext === "stl") {
    // As the loader tells the two kinds apart.
    const solid = [0, 1, 2, 3, 4].some((at) => new TextDecoder("latin1").decode(view.subarray(at, at + 5)) === "solid");
    if (binaryStlFits(view) || !solid) triangles = view.length >= 84 ? new DataView(bytes).getUint32(80, true) : 0;
    else triangles = countWord(view, "endfacet");
  } else if (ext === "ply") {
    const header = plyHeader(view);
    vertices = header.vertex ?? 0;
    triangles = header.face ?? 0;
  } else {
    ({ triangles, vertices } = objCounts(view));
  }
  if (triangles > limits.triangles) throw tooMany(triangles, "triangles", limits);
  if (vertices > limits.vertices) throw tooMany(vertices, "vertices", limits);
}

// A binary STL whose size matches its count, even when its header begins with "solid".
function binaryStlFits(view: Uint8Array): boolean {
  return view.length >= 84 && 84 + new DataView(view.buffer, view.byteOffset).getUint32(80, true) * 50 === view.length;
}

function countWord(view: Uint8Array, word: string): number {
  const codes = [...word].map((c) => c.charCodeAt(0));
  let n = 0;
  outer: for (let i = view.indexOf(codes[0]); i !== -1; i = view.indexOf(codes[0], i + 1)) {
    for (let j = 1; j < codes.length; j++) if (view[i + j] !== codes[j]) continue outer;
    n++;
  }
  return n;
}

// The element counts a PLY header declares.
function plyHeader(view: Uint8Array): Record<string, number> {
  const head = new TextDecoder("latin1").decode(view.subarray(0, Math.min(view.length, 65536)));
  const end = head.indexOf("end_header");
  const counts: Record<string, number> = {};
  for (const line of (end === -1 ? head : head.slice(0, end)).split(/\r?\n|\r/)) {
    const m = /^element\s+(\w+)\s+(\d+)/.exec(line.trim());
    if (m) counts[m[1]] = Number(m[2]);
  }
  return counts;
}

// Vertex lines, and the triangles of the face lines (a face of n corners is n - 2).
function objCounts(view: Uint8Array): { triangles: number; vertices: number } {
  const LF = 10;
  let triangles = 0;
  let vertices = 0;
  for (let i = 0; i < view.length;) {
    while (view[i] === 32 || view[i] === 9) i++;
    const a = view[i];
    const b = view[i + 1];
    let next = view.indexOf(LF, i);
    if (next === -1) next = view.length;
    if (a === 118 /* v */ && (b === 32 || b === 9)) vertices++;
    else if (a === 102 /* f */ && (b === 32 || b === 9)) {
      let corners = 0;
      let inWord = false;
      for (let j = i + 2; j < next; j++) {
        const space = view[j] === 32 || view[j] === 9 || view[j] === 13;
        if (!space && !inWord) corners++;
        inWord = !space;
      }
      triangles += Math.max(corners - 2, 0);
    }
    i = next + 1;
  }
  return { triangles, vertices };
}

type Json = Record<string, unknown>;
const COMPONENT_BYTES: Record<number, number> = { 5120: 1, 5121: 1, 5122: 2, 5123: 2, 5125: 4, 5126: 4 };
const ITEM_SIZE: Record<string, number> = { SCALAR: 1, VEC2: 2, VEC3: 3, VEC4: 4, MAT2: 4, MAT3: 9, MAT4: 16 };

/** The JSON of a .gltf text or of a .glb's first chunk; null when there is none to read. */
export function gltfJson(bytes: ArrayBuffer): { json: Json; binLength: number | null } | null {
  const view = new DataView(bytes);
  let text: string;
  let binLength: number | null = null;
  if (bytes.byteLength >= 20 && view.getUint32(0, true) === 0x46546c67) {
    const length = view.getUint32(12, true);
    text = new TextDecoder().decode(new Uint8Array(bytes, 20, Math.min(length, bytes.byteLength - 20)));
    const bin = 20 + length;
    if (bin + 8 <= bytes.byteLength) binLength = Math.min(view.getUint32(bin, true), bytes.byteLength - bin - 8);
  } else text = new TextDecoder().decode(bytes);
  try {
    const json: unknown = JSON.parse(text);
    return typeof json === "object" && json !== null ? { json: json as Json, binLength } : null;
  } catch {
    return null;
  }
}

const list = (value: unknown): Json[] => (Array.isArray(value) ? value.map((v) => (v ?? {}) as Json) : []);
const whole = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/**
 * Throws the sentence for a glTF an accessor of which reads past its buffer
 * view or buffer, or whose meshes pass the limits. A file that is not JSON is
 * left to the loader's own message.
 */
export function checkGltf(bytes: ArrayBuffer, limits = MODEL_LIMITS): void {
  const read = gltfJson(bytes);
  if (!read) return;
  const { json, binLength } = read;
  const buffers = list(json.buffers);
  const views = list(json.bufferViews);
  const accessors = list(json.accessors);
  const broken = new Error("An accessor reads past the end of its buffer.");
  const bufferLength = (index: number): number => {
    const buffer = buffers[index];
    if (!buffer) throw broken;
    const declared = whole(buffer.byteLength);
    // A .glb's own buffer is the binary chunk that follows the JSON.
    return index === 0 && buffer.uri === undefined && binLength !== null ? Math.min(declared, binLength) : declared;
  };
  for (const view of views) {
    if (whole(view.byteOffset) + whole(view.byteLength) > bufferLength(whole(view.buffer))) throw broken;
  }
  const fits = (viewIndex: unknown, offset: unknown, count: number, elementBytes: number) => {
    if (viewIndex === undefined) return;
    const view = views[whole(viewIndex)];
    if (!view) throw broken;
    const stride = whole(view.byteStride) || elementBytes;
    if (count > 0 && whole(offset) + stride * (count - 1) + elementBytes > whole(view.byteLength)) throw broken;
  };
  for (const accessor of accessors) {
    const count = whole(accessor.count);
    if (count > limits.vertices * 3) throw tooMany(count, "vertices", limits);
    const component = COMPONENT_BYTES[whole(accessor.componentType)] ?? 4;
    fits(accessor.bufferView, accessor.byteOffset, count, component * (ITEM_SIZE[String(accessor.type)] ?? 1));
    const sparse = (accessor.sparse ?? null) as Json | null;
    if (sparse) {
      const n = whole(sparse.count);
      if (n > count) throw broken;
      const indices = (sparse.indices ?? {}) as Json;
      const values = (sparse.values ?? {}) as Json;
      fits(indices.bufferView, indices.byteOffset, n, COMPONENT_BYTES[whole(indices.componentType)] ?? 4);
      fits(values.bufferView, values.byteOffset, n, component * (ITEM_SIZE[String(accessor.type)] ?? 1));
    }
  }
  let triangles = 0;
  let vertices = 0;
  for (const mesh of list(json.meshes)) {
    for (const primitive of list(mesh.primitives)) {
      const attributes = (primitive.attributes ?? {}) as Json;
      const corners = whole(accessors[whole(attributes.POSITION)]?.count);
      vertices += corners;
      triangles += Math.floor(
        (primitive.indices !== undefined ? whole(accessors[whole(primitive.indices)]?.count) : corners) / 3,
      );
    }
  }
  if (triangles > limits.triangles) throw tooMany(triangles, "triangles", limits);
  if (vertices > limits.vertices) throw tooMany(vertices, "vertices", limits);
}
