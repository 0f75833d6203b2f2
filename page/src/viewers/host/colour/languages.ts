// Which grammar colours a file or a fenced code block.

/** Extension → language id. */
const byLanguage: Record<string, string> = {
  javascript: "js mjs cjs",
  jsx: "jsx",
  typescript: "ts mts cts",
  tsx: "tsx",
  json: "json",
  jsonc: "jsonc",
  json5: "json5",
  jsonl: "jsonl ndjson",
  yaml: "yaml yml",
  toml: "toml",
  ini: "ini cfg conf",
  properties: "properties",
  dotenv: "env",
  xml: "xml xsd xsl",
  html: "html htm xhtml",
  css: "css",
  scss: "scss",
  sass: "sass",
  less: "less",
  python: "py pyi",
  ruby: "rb",
  go: "go",
  rust: "rs",
  java: "java",
  kotlin: "kt kts",
  swift: "swift",
  c: "c h",
  cpp: "cpp cc cxx hpp hh hxx",
  "objective-c": "mm",
  csharp: "cs",
  php: "php",
  shellscript: "sh bash zsh",
  fish: "fish",
  powershell: "ps1",
  bat: "bat cmd",
  sql: "sql",
  lua: "lua",
  r: "r",
  dart: "dart",
  scala: "scala",
  groovy: "groovy gradle",
  perl: "pl pm",
  elixir: "ex exs",
  erlang: "erl",
  haskell: "hs",
  ocaml: "ml mli",
  clojure: "clj cljs cljc edn",
  julia: "jl",
  zig: "zig",
  nix: "nix",
  hcl: "hcl",
  terraform: "tf",
  vue: "vue",
  svelte: "svelte",
  graphql: "graphql gql",
  proto: "proto",
  diff: "diff patch",
  make: "mk",
  cmake: "cmake",
  rst: "rst",
  asciidoc: "adoc asciidoc",
  latex: "tex ltx sty",
  bibtex: "bib",
  org: "org",
};

/** Further names a fence may give, beyond every extension above. */
const byFence: Record<string, string> = {
  javascript: "javascript node",
  typescript: "typescript",
  python: "python py3",
  ruby: "ruby",
  go: "golang",
  rust: "rust",
  kotlin: "kotlin",
  cpp: "c++",
  csharp: "c# csharp",
  "objective-c": "objective-c objc",
  shellscript: "shell shellscript console terminal",
  powershell: "powershell pwsh",
  bat: "batch",
  dotenv: "dotenv",
  docker: "docker dockerfile",
  make: "makefile make",
  nginx: "nginx",
  elixir: "elixir",
  erlang: "erlang",
  haskell: "haskell",
  ocaml: "ocaml",
  clojure: "clojure",
  julia: "julia",
  perl: "perl",
  terraform: "terraform",
  proto: "protobuf",
  xml: "svg plist",
  rst: "restructuredtext",
};

function invert(table: Record<string, string>): Map<string, string> {
  const map = new Map<string, string>();
  for (const [language, names] of Object.entries(table)) {
    for (const name of names.split(" ")) map.set(name, language);
  }
  return map;
}

const extensionMap = invert(byLanguage);
const fenceMap = new Map([...extensionMap, ...invert(byFence)]);

/** The extensions the code viewer claims, in table order. */
export const codeExtensions: readonly string[] = [...extensionMap.keys()];

/** Every language with a grammar: those of the table plus two reachable only by fence name. */
export const grammarIds: ReadonlySet<string> = new Set([...Object.keys(byLanguage), "docker", "nginx"]);

/** The language of a file extension, or undefined. */
export function languageFor(ext: string): string | undefined {
  return extensionMap.get(ext.toLowerCase());
}

/** The language a fenced block names, or undefined. */
export function fenceLanguage(name: string): string | undefined {
  const key = name.trim().toLowerCase();
  return fenceMap.get(key) ?? (grammarIds.has(key) ? key : undefined);
}
