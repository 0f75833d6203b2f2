/** The text after the last "/" or "\"; the whole path when that part is empty. */
export function fileName(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
  return name === "" ? path : name;
}

export { shownName } from "../../viewers/host/shownName";
