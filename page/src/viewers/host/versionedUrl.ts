// A document's file at its version: the query makes a change on disk load
// afresh instead of from a cache.
import { assetUrl, mediaUrl } from "../../ground/bridge";
import type { DocumentInfo } from "../types";

type Version = Pick<DocumentInfo, "path" | "modified">;

/** The file scheme's address of a version of the document. */
export function versionedAssetUrl(doc: Version): string {
  return `${assetUrl(doc.path)}?v=${doc.modified}`;
}

/** The media responder's address of a version of the document. */
export function versionedMediaUrl(doc: Version): string {
  return `${mediaUrl(doc.path)}?v=${doc.modified}`;
}
