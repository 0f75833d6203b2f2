import { useEffect, useState } from "react";
import { type DocumentInfo, readTextHead } from "../host";

// Texts this long show their first lines while the whole text loads.
const HEAD_FROM = 2 * 1024 * 1024;
// The shell's limit for a text; past it the whole text never comes.
const TEXT_LIMIT = 50 * 1024 * 1024;

/**
 * The first lines of a long text document while `waiting` holds; null for
 * short documents, before the lines arrive and when they cannot be read.
 */
export function useTextHead(doc: Pick<DocumentInfo, "path" | "size">, waiting: boolean): string | null {
  const [head, setHead] = useState<{ path: string; text: string } | null>(null);
  const wanted = waiting && doc.size >= HEAD_FROM && doc.size <= TEXT_LIMIT;
  const { path } = doc;
  useEffect(() => {
    if (!wanted) return;
    let live = true;
    readTextHead(path).then(
      (text) => live && setHead({ path, text }),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [path, wanted]);
  return wanted && head?.path === path && head.text !== "" ? head.text : null;
}
