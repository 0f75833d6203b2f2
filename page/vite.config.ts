import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";
import { pdfWorkerLimits } from "./src/viewers/pdf/workerLimits";

const mainScript = /^assets\/main-[\w-]+\.js$/;

export default defineConfig({
  base: "/",
  plugins: [react()],
  build: {
    // The page runs under a policy that allows only the hashed pre-paint
    // script inline, so Vite must not add one of its own.
    modulePreload: {
      polyfill: false,
      // The main script is already running: preloading it again as a
      // dependency of a lazy chunk would fetch its bytes a second time.
      resolveDependencies: (_file, deps) => deps.filter((dep) => !mainScript.test(dep)),
    },
    rollupOptions: { output: { entryFileNames: "assets/main-[hash].js" } },
  },
  // Module workers, so grammars and other heavy parts split into chunks
  // loaded on first use. The colouring worker's code goes into a chunk of its
  // own: left in the worker's entry, the bundler's helpers would be imported
  // from the entry by the grammar chunks, and the engine then fetches and
  // runs the entry a second time beside the running one.
  worker: {
    format: "es",
    plugins: () => [pdfWorkerLimits()],
    rolldownOptions: {
      output: {
        codeSplitting: {
          groups: [
            // The worker's entry, in the same folder, stays out of both groups.
            // The tables of grammars and themes, which the worker's entry
            // reads while the tokenizer's chunk is still on its way.
            { name: "colour-loads", test: /[\\/]host[\\/]colour[\\/](grammars|themes)\.ts$/, priority: 2 },
            {
              name: "colour-core",
              priority: 1,
              test: /[\\/]host[\\/]colour[\\/](?![\w-]+\.worker\.ts$)|@shikijs[\\/](core|engine-oniguruma|primitive|vscode-textmate)[\\/]/,
            },
          ],
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/testing/setup.ts"],
    // The package's main entry is a UMD bundle that Node's import reads as empty.
    alias: [{ find: /^pptxtojson$/, replacement: "pptxtojson/dist/index.js" }],
    // Cold imports of the whole frame, and tests that run python3 for their
    // fixtures, are slow on small or busy machines: a test fails on a hang only.
    testTimeout: 120000,
  },
});
