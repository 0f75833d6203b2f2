import { assetUrl, isAbsoluteUrl, resolvePath } from "../host";

/**
 * Where a resource a model names is read from: data and blob addresses as
 * they are, files beside the model over the local-file scheme, and nothing
 * from the web (an absolute address becomes about:blank).
 */
export function modelResourceUrl(folder: string, address: string): string {
  if (/^(?:data|blob):/i.test(address)) return address;
  if (isAbsoluteUrl(address)) return "about:blank";
  return assetUrl(resolvePath(folder, address));
}
