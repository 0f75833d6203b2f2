// Path and link helpers shared by the frame, the sidebar and the viewers.

/** Everything before the last separator; "/" for a file in the root, "" without one. */
export function dirname(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  if (cut < 0) return "";
  if (cut === 0) return path[0];
  return path.slice(0, cut);
}

const homePrefix = /^\/(?:Users|home)\/[^/]+/;

/** The folder of a path, with the user's home folder shown as "~". */
export function tildePath(path: string): string {
  const folder = dirname(path);
  const match = homePrefix.exec(folder);
  if (!match) return folder;
  const rest = folder.slice(match[0].length);
  // "/homework" must not count as "/home" + "work".
  if (rest !== "" && rest[0] !== "/") return folder;
  return "~" + rest;
}

const schemeOrNetwork = /^(?:[a-z][a-z0-9+.-]*:|\/\/)/i;

/** Whether a link names its own scheme ("https:", "mailto:") or host ("//"). */
export function isAbsoluteUrl(text: string): boolean {
  return schemeOrNetwork.test(text);
}

const rootedLink = /^(?:\/|[a-z]:[/\\])/i;

/** The file a relative link inside a document in folder points to. */
export function resolvePath(folder: string, link: string): string {
  const sep = folder.includes("\\") && !folder.includes("/") ? "\\" : "/";
  let target = link.split(/[?#]/, 1)[0];
  try {
    target = decodeURI(target);
  } catch {
    // A malformed escape: keep the link as written.
  }
  const joined = rootedLink.test(target) ? target : folder + sep + target;
  const kept: string[] = [];
  for (const segment of joined.split(/[/\\]/)) {
    if (segment === ".") continue;
    if (segment === "") {
      if (kept.length === 0) kept.push(segment);
      continue;
    }
    if (segment === "..") {
      if (kept.length > 1) kept.pop();
      continue;
    }
    kept.push(segment);
  }
  return kept.join(sep) || sep;
}

/** Whether a path has a hidden step (a name beginning with "."), which documents are not read from. */
export function hasHiddenStep(path: string): boolean {
  return path.split(/[/\\]/).some((step) => step.startsWith(".") && step !== "." && step !== "..");
}
