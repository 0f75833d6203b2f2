import { invoke } from "../../ground/bridge";

/** Saves a part taken out of a container to the parts folder; answers the saved copy's path. */
export function savePart(bytes: Uint8Array | ArrayBuffer, name: string): Promise<string> {
  return invoke("save_part", bytes, { headers: { "x-name": encodeURIComponent(name) } });
}
