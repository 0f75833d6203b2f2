// The object a model file holds, ready for the scene.
import {
  BufferAttribute,
  BufferGeometry,
  DoubleSide,
  Group,
  LoadingManager,
  Mesh,
  MeshStandardMaterial,
  type Object3D,
} from "three";
import { GLTFLoader } from "three/addons/loaders/GLTFLoader.js";
import { dirname, oneShot } from "../host";
import { checkGltf } from "./bounds";
import { parseMeshes, type MeshData, type MeshReply } from "./meshes";
import { modelResourceUrl } from "./urls";

const GREY = 0xb8bcc4;

type ParseMeshes = (bytes: ArrayBuffer, ext: string) => Promise<MeshData[]>;

/** Parses in a worker with a copy of the bytes, which stay with the viewer; on the page where no worker runs. */
export const parseMeshesOffPage: ParseMeshes = async (bytes, ext) => {
  if (typeof Worker === "undefined") return parseMeshes(bytes, ext);
  const worker = new Worker(new URL("./model.worker.ts", import.meta.url), { type: "module" });
  const copy = bytes.slice(0);
  const reply = await oneShot<MeshReply>(worker, { bytes: copy, ext }, [copy]).promise;
  if ("error" in reply) throw new Error(reply.error);
  return reply.meshes;
};

function geometryOf(data: MeshData): BufferGeometry {
  const geometry = new BufferGeometry();
  for (const [name, a] of Object.entries(data.attributes)) {
    geometry.setAttribute(name, new BufferAttribute(a.array, a.itemSize, a.normalized));
  }
  if (data.index) geometry.setIndex(new BufferAttribute(data.index, 1));
  return geometry;
}

function loadGltf(bytes: ArrayBuffer, path: string): Promise<Object3D> {
  const folder = dirname(path);
  const manager = new LoadingManager();
  manager.setURLModifier((address) => modelResourceUrl(folder, address));
  return new Promise((resolve, reject) => {
    checkGltf(bytes);
    new GLTFLoader(manager).parse(
      bytes,
      "",
      (gltf) => resolve(gltf.scene),
      (error) => reject(error instanceof Error ? error : new Error(String(error))),
    );
  });
}

/** The model's object by extension; STL, PLY and OBJ take the viewer's own material. */
export async function loadModelObject(
  bytes: ArrayBuffer,
  ext: string,
  path: string,
  parse: ParseMeshes = parseMeshesOffPage,
): Promise<Object3D> {
  if (ext !== "stl" && ext !== "ply" && ext !== "obj") return loadGltf(bytes, path);
  const group = new Group();
  for (const data of await parse(bytes, ext)) {
    const geometry = geometryOf(data);
    const coloured = ext !== "obj" && geometry.getAttribute("color") !== undefined;
    const material = new MeshStandardMaterial({
      color: coloured ? 0xffffff : GREY,
      vertexColors: coloured,
      roughness: 0.6,
      metalness: 0.05,
      ...(ext === "obj" ? { side: DoubleSide } : {}),
    });
    group.add(new Mesh(geometry, material));
  }
  return group;
}
