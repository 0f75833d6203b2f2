// One model in an orbit view: centred, framed from a three-quarter view and
// lit by a sky light and a light that follows the camera.
import {
  Box3,
  DirectionalLight,
  HemisphereLight,
  type Material,
  PerspectiveCamera,
  Scene,
  SRGBColorSpace,
  Texture,
  Vector3,
  WebGLRenderer,
} from "three";
import { OrbitControls } from "three/addons/controls/OrbitControls.js";
import { loadModelObject } from "./objects";
import { countTriangles, meshesOf } from "./triangles";

export interface ModelScene {
  triangles: number;
  setZoom(zoom: number): void;
  setWireframe(on: boolean): void;
  reset(): void;
  dispose(): void;
}

function materialsOf(material: unknown): Material[] {
  return (Array.isArray(material) ? material : [material]).filter((m): m is Material => Boolean(m));
}

function disposeMaterial(material: Material) {
  for (const value of Object.values(material)) if (value instanceof Texture) value.dispose();
  material.dispose();
}

/**
 * Opens the model in container. onLost is called when the WebGL context is
 * lost for another reason than dispose (the engine evicts the oldest of too
 * many contexts); the scene is dead then and should be opened again.
 */
export async function openScene(
  container: HTMLElement,
  bytes: ArrayBuffer,
  ext: string,
  path: string,
  onLost?: () => void,
): Promise<ModelScene> {
  const object = await loadModelObject(bytes, ext, path);
  const meshes = meshesOf(object);
  const disposeObject = () => {
    for (const mesh of meshes) {
      mesh.geometry.dispose();
      materialsOf(mesh.material).forEach(disposeMaterial);
    }
  };
  if (meshes.length === 0) {
    disposeObject();
    throw new Error("There are no 3D shapes in this file.");
  }

  let renderer: WebGLRenderer;
  try {
    renderer = new WebGLRenderer({ antialias: true, alpha: true });
  } catch (error) {
    disposeObject();
    throw error;
  }
  renderer.setClearColor(0x000000, 0);
  renderer.setPixelRatio(window.devicePixelRatio);
  renderer.outputColorSpace = SRGBColorSpace;
  const canvas = renderer.domElement;
  container.appendChild(canvas);

  let disposing = false;
  canvas.addEventListener("webglcontextlost", () => {
    if (!disposing) onLost?.();
  });

  const scene = new Scene();
  scene.add(new HemisphereLight(0xffffff, 0x8890a0, 2.2));
  const light = new DirectionalLight(0xffffff, 2.2);
  scene.add(light);
  // STL and PLY are Z-up.
  if (ext === "stl" || ext === "ply") object.rotation.x = -Math.PI / 2;
  scene.add(object);
  object.updateMatrixWorld(true);
  const box = new Box3().setFromObject(object);
  object.position.sub(box.getCenter(new Vector3()));
  const r = Math.max(box.getSize(new Vector3()).length() / 2, 0.000001);

  const camera = new PerspectiveCamera(40, 1, r / 100, r * 100);
  const controls = new OrbitControls(camera, canvas);

  let frame = 0;
  const draw = () => {
    frame = 0;
    light.position.copy(camera.position).add(new Vector3(2 * r, 3 * r, 0));
    renderer.render(scene, camera);
  };
  const request = () => {
    if (!frame && !disposing) frame = requestAnimationFrame(draw);
  };
  controls.addEventListener("change", request);

  const home = () => {
    camera.position.set(1.7 * r, 1.2 * r, 2.8 * r);
    controls.target.set(0, 0, 0);
    camera.lookAt(0, 0, 0);
    controls.update();
    request();
  };
  home();

  let width = 0;
  let height = 0;
  const fit = () => {
    const w = container.clientWidth;
    const h = container.clientHeight;
    if (w <= 0 || h <= 0 || (w === width && h === height)) return;
    width = w;
    height = h;
    renderer.setSize(w, h, false);
    camera.aspect = w / h;
    camera.updateProjectionMatrix();
    request();
  };
  const observer = new ResizeObserver(fit);
  observer.observe(container);
  fit();

  return {
    triangles: countTriangles(object),
    setZoom(zoom) {
      camera.zoom = zoom;
      camera.updateProjectionMatrix();
      request();
    },
    setWireframe(on) {
      for (const mesh of meshes) {
        for (const material of materialsOf(mesh.material)) {
          if ("wireframe" in material) (material as Material & { wireframe: boolean }).wireframe = on;
        }
      }
      request();
    },
    reset: home,
    dispose() {
      disposing = true;
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
      observer.disconnect();
      controls.dispose();
      disposeObject();
      renderer.dispose();
      renderer.forceContextLoss();
      canvas.remove();
    },
  };
}
