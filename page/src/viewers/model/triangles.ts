import type { BufferGeometry, Object3D } from "three";

/** The meshes under an object: SkinnedMesh and InstancedMesh count, points and lines do not. */
export function meshesOf(object: Object3D): { geometry: BufferGeometry; material: unknown }[] {
  const meshes: { geometry: BufferGeometry; material: unknown }[] = [];
  object.traverse((child) => {
    if ("isMesh" in child && child.isMesh)
      meshes.push(child as unknown as { geometry: BufferGeometry; material: unknown });
  });
  return meshes;
}

/** Triangles drawn: index count, else position count, over three, summed and rounded. */
export function countTriangles(object: Object3D): number {
  let corners = 0;
  for (const { geometry } of meshesOf(object)) {
    corners += geometry.index?.count ?? geometry.getAttribute("position")?.count ?? 0;
  }
  return Math.round(corners / 3);
}
