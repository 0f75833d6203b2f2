// The page's import rules: which folder may import which, and the one doors
// to the shell global, localStorage and DOMPurify. Only these rules are on.
import { readdirSync } from "node:fs";
import babelParser from "@babel/eslint-parser";
import importPlugin from "eslint-plugin-import";

// The layers, lowest first. A folder may import its own layer and the layers
// below it, never one above. The viewers (below) sit on the host. Above them
// all, and free among themselves: main, boot, the frame (frame/: App,
// PopOutWindow, the window's panes in frame/window, sidebar, commands,
// session, settings-menu, statusbar) and viewers/registry.ts.
const layers = [
  // generated/ holds the command types the build writes from the command table.
  { name: "ground", folders: ["generated", "ground", "viewers/types.ts"] },
  { name: "settings", folders: ["settings"] },
  { name: "reports", folders: ["reports"] },
  {
    name: "viewer host",
    folders: [
      "viewers/host",
      "viewers/loaders",
      "viewers/html",
      "viewers/format.ts",
      "viewers/paths.ts",
      "viewers/viewState.ts",
    ],
  },
];

// Every other folder beneath viewers/ is a viewer: a leaf that imports only
// its own folder (its worker entries included), the viewer host's folders and the kit.
const hostFolders = new Set(["host", "loaders", "html"]);
const viewerIds = readdirSync(new URL("./src/viewers", import.meta.url), { withFileTypes: true })
  .filter((e) => e.isDirectory() && !hostFolders.has(e.name))
  .map((e) => e.name);

// The one files that may reach each outside door (another part that needs
// its own DOMPurify instance joins the list).
const doors = {
  shellGlobal: ["src/ground/bridge/**"],
  localStorage: ["src/settings/**"],
  domPurify: ["src/viewers/html/sanitize.ts"],
};

const src = (path) => `./src/${path}`;

const layerZones = layers.flatMap((layer, i) => {
  const allowed = layers.slice(0, i + 1).flatMap((l) => l.folders);
  return layer.folders.map((folder) => ({
    target: src(folder),
    from: "./src",
    except: allowed.map((f) => `./${f}`),
    message: `The ${layer.name} layer imports only itself and the layers below it.`,
  }));
});

const viewerZones = viewerIds.map((id) => ({
  target: src(`viewers/${id}`),
  from: "./src",
  except: [`./viewers/${id}`, "./viewers/host", "./viewers/loaders", "./ground/kit"],
  message: "A viewer imports only its own folder, the viewer host and the kit.",
}));

const shellGlobal = "Only ground/bridge touches the shell global.";
const storage = "Only settings/ touches localStorage.";
const globalsOf = (names) => ["window", "globalThis", "self"].flatMap((object) => names.map((n) => ({ ...n, object })));

const doorRules = (except) => {
  const globals = [];
  const properties = [];
  if (!except.includes("shellGlobal")) {
    globals.push({ name: "__KELVARA__", message: shellGlobal });
    properties.push(...globalsOf([{ property: "__KELVARA__", message: shellGlobal }]));
  }
  if (!except.includes("localStorage")) {
    globals.push({ name: "localStorage", message: storage });
    properties.push(...globalsOf([{ property: "localStorage", message: storage }]));
  }
  const imports = except.includes("domPurify")
    ? []
    : [{ name: "dompurify", message: "Only viewers/html/sanitize.ts imports DOMPurify." }];
  return {
    "no-restricted-globals": ["error", ...globals],
    "no-restricted-properties": ["error", ...properties],
    "no-restricted-imports": ["error", { paths: imports }],
  };
};

export default [
  { ignores: ["dist/**", "node_modules/**", "src/testing/**", "**/*.test.{ts,tsx}"] },
  {
    files: ["src/**/*.{ts,tsx,js}"],
    languageOptions: {
      parser: babelParser,
      parserOptions: {
        requireConfigFile: false,
        babelOptions: {
          babelrc: false,
          configFile: false,
          presets: ["@babel/preset-typescript"],
        },
      },
    },
    plugins: { import: importPlugin },
    settings: {
      "import/resolver": { node: { extensions: [".ts", ".tsx", ".js"] } },
    },
    linterOptions: { reportUnusedDisableDirectives: "off" },
    rules: {
      "import/no-restricted-paths": ["error", { zones: [...layerZones, ...viewerZones] }],
      ...doorRules([]),
    },
  },
  ...Object.entries(doors).map(([door, files]) => ({ files, rules: doorRules([door]) })),
];
