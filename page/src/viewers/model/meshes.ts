// The STL, PLY and OBJ loaders parse without a DOM, so these files are read
// in a worker and only the geometry's arrays come back.
import { BufferAttribute, type BufferGeometry } from "three";
import { OBJLoader } from "three/addons/loaders/OBJLoader.js";
import { PLYLoader } from "three/addons/loaders/PLYLoader.js";
import { STLLoader } from "three/addons/loaders/STLLoader.js";
import { checkMeshCounts } from "./bounds";

type NumberArray = Float32Array | Uint32Array | Uint16Array | Uint8Array | Int8Array | Int16Array | Int32Array;

interface AttributeData {
  array: NumberArray;
  itemSize: number;
  normalized: boolean;
}

/** One mesh's geometry as plain arrays. */
export interface MeshData {
  attributes: Record<string, AttributeData>;
  index: NumberArray | null;
}

const kept = ["position", "normal", "color", "uv"];

/** Whether the geometry lacks usable normals: none at all, or only zeros (many STL writers leave them 0). */
function lacksNormals(geometry: BufferGeometry): boolean {
  const values = geometry.getAttribute("normal")?.array as ArrayLike<number> | undefined;
  if (!values) return true;
  for (let i = 0; i < values.length; i++) if (values[i] !== 0) return false;
  return true;
}

function toData(geometry: BufferGeometry): MeshData {
  if (lacksNormals(geometry)) {
    geometry.deleteAttribute("normal");
    geometry.computeVertexNormals();
  }
  const attributes: Record<string, AttributeData> = {};
  for (const name of kept) {
    const attribute = geometry.getAttribute(name);
    if (attribute instanceof BufferAttribute) {
      attributes[name] = {
        array: attribute.array as NumberArray,
        itemSize: attribute.itemSize,
        normalized: attribute.normalized,
      };
    }
  }
  return { attributes, index: (geometry.index?.array as NumberArray | undefined) ?? null };
}

/** The meshes of an STL, PLY or OBJ file; a PLY without faces is a point cloud and has none. */
export function parseMeshes(bytes: ArrayBuffer, ext: string): MeshData[] {
  checkMeshCounts(bytes, ext);
  if (ext === "stl") return [toData(new STLLoader().parse(bytes))];
  if (ext === "ply") {
    const geometry = new PLYLoader().parse(bytes);
    return geometry.index ? [toData(geometry)] : [];
  }
  const group = new OBJLoader().parse(new TextDecoder().decode(bytes));
  const meshes: MeshData[] = [];
  group.traverse((child) => {
    if ("isMesh" in child && child.isMesh)
      meshes.push(toData((child as unknown as { geometry: BufferGeometry }).geometry));
  });
  return meshes;
}

/** The arrays a reply hands over instead of copying. */
export function meshBuffers(meshes: MeshData[]): ArrayBuffer[] {
  const buffers = new Set<ArrayBuffer>();
  for (const mesh of meshes) {
    for (const { array } of Object.values(mesh.attributes)) buffers.add(array.buffer as ArrayBuffer);
    if (mesh.index) buffers.add(mesh.index.buffer as ArrayBuffer);
  }
  return [...buffers];
}

export type MeshReply = { meshes: MeshData[] } | { error: string };
