// The book library ships plain modules without types.
declare module "foliate-js/epub.js" {
  export const EPUB: new (loader: {
    loadText: (name: string) => string | null;
    loadBlob: (name: string) => Blob | null;
    getSize: (name: string) => number;
  }) => { init(): Promise<unknown> };
}
declare module "foliate-js/progress.js" {
  export const TOCProgress: new () => {
    init(options: object): Promise<void>;
    getProgress(index: number, range?: Range | null): { label?: string; id?: number } | null | undefined;
  };
  export const SectionProgress: new (
    sections: unknown[],
    sizePerLoc: number,
    sizePerTimeUnit: number,
  ) => { getProgress(index: number, fraction: number, size: number): { fraction: number } };
}
declare module "foliate-js/epubcfi.js" {
  export const isCFI: RegExp;
  export const joinIndir: (...cfis: string[]) => string;
  export const fromRange: (range: Range) => string;
  export const fake: { fromIndex(index: number): string };
}
declare module "foliate-js/paginator.js";
declare module "foliate-js/fixed-layout.js";
