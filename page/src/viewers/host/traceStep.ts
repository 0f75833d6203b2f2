// A step of a viewer's work, marked for a tracing shell ("kelvara:<name>"),
// which reports the first of each name; each name is marked once.
const marked = new Set<string>();

export function traceStep(name: string): void {
  if (marked.has(name) || typeof performance === "undefined" || typeof performance.mark !== "function") return;
  marked.add(name);
  performance.mark(`kelvara:${name}`);
}
