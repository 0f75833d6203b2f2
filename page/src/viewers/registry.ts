import type { ViewerDescriptor, ViewerQuery } from "./types";

interface Registry {
  /** The descriptors in registry order. */
  viewers: readonly ViewerDescriptor[];
  /** The extension map: each extension to the first viewer that claims it. */
  byExtension: ReadonlyMap<string, ViewerDescriptor>;
  /** The fallback for text documents no viewer claims. */
  text: ViewerDescriptor | undefined;
  viewerFor(doc: ViewerQuery): ViewerDescriptor | undefined;
}

/**
 * Builds the registry from viewer modules keyed by module path. Modules are
 * taken in path order (the alphabetical order of ids), those without a
 * descriptor are skipped, and the first viewer to claim an extension keeps it.
 */
export function buildRegistry(
  modules: Record<string, { viewer?: ViewerDescriptor }>,
  warn: (message: string) => void = (m) => console.warn(m),
): Registry {
  const viewers = Object.keys(modules)
    .sort()
    .map((key) => modules[key].viewer)
    .filter((v): v is ViewerDescriptor => v !== undefined);
  const byExtension = new Map<string, ViewerDescriptor>();
  for (const viewer of viewers) {
    for (const ext of viewer.extensions) {
      const first = byExtension.get(ext);
      if (!first) byExtension.set(ext, viewer);
      else warn(`.${ext} is claimed by both ${first.id} and ${viewer.id}. Using ${first.id}.`);
    }
  }
  const text = viewers.find((v) => v.id === "text");
  return {
    viewers,
    byExtension,
    text,
    viewerFor: (doc) => byExtension.get(doc.ext) ?? (doc.isText ? text : undefined),
  };
}

const registry = buildRegistry(import.meta.glob<{ viewer?: ViewerDescriptor }>("./*/index.{ts,tsx}", { eager: true }));

/** Every viewer, alphabetical by id. */
export const viewers: readonly ViewerDescriptor[] = registry.viewers;

/** The viewer that shows a document, or undefined for "Can't show this yet". */
export function viewerFor(doc: ViewerQuery): ViewerDescriptor | undefined {
  return registry.viewerFor(doc);
}
