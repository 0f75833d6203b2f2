// The workbook library's module build and its code pages.
declare module "xlsx/xlsx.mjs" {
  export * from "xlsx";
}
declare module "xlsx/dist/cpexcel.full.mjs" {
  const tables: unknown;
  export = tables;
}
