// The archive worker's side: one archive per worker, opened once, then
// members read on request and handed back.
import type { ArchiveEntry, ArchiveKind } from "./entries";
import { openArchive, type ArchiveListing } from "./read";

export type ArchiveRequest =
  { type: "open"; bytes: ArrayBuffer; ext: string; name: string } | { type: "read"; id: number; path: string };

export type ArchiveReply =
  | { type: "listing"; kind: ArchiveKind; entries: ArchiveEntry[] }
  | { type: "failed"; error: string }
  | { type: "member"; id: number; bytes: Uint8Array }
  | { type: "member-failed"; id: number; error: string };

const message = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Answers requests against the archive the first request opens. */
export function archiveServer(cap?: number) {
  let listing: ArchiveListing | undefined;
  return (request: ArchiveRequest): { reply: ArchiveReply; transfer: Transferable[] } => {
    if (request.type === "open") {
      try {
        listing = openArchive(new Uint8Array(request.bytes), request.ext, request.name, cap);
        return { reply: { type: "listing", kind: listing.kind, entries: listing.entries }, transfer: [] };
      } catch (e) {
        return { reply: { type: "failed", error: message(e) }, transfer: [] };
      }
    }
    try {
      if (!listing) throw new Error("The archive is not open.");
      const bytes = listing.read(request.path);
      return { reply: { type: "member", id: request.id, bytes }, transfer: [bytes.buffer] };
    } catch (e) {
      return { reply: { type: "member-failed", id: request.id, error: message(e) }, transfer: [] };
    }
  };
}
