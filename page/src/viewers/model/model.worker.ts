// Parses STL, PLY and OBJ models off the page thread.
import { meshBuffers, parseMeshes, type MeshReply } from "./meshes";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<{ bytes: ArrayBuffer; ext: string }>) => void) | null;
  postMessage(reply: MeshReply, transfer: Transferable[]): void;
};

scope.onmessage = ({ data }) => {
  try {
    const meshes = parseMeshes(data.bytes, data.ext);
    scope.postMessage({ meshes }, meshBuffers(meshes));
  } catch (error) {
    scope.postMessage({ error: error instanceof Error ? error.message : String(error) }, []);
  }
};
