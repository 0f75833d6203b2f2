// The sheet and data fixtures, made once per version of their script by the
// script itself (python3, soffice, sqlite3, hyparquet-writer).
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, renameSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const script = resolve(__dirname, "../../../tests/fixtures/sheets/make.sh");

/** The folder that holds the fixtures. */
export function sheetFixtures(): string {
  const hash = createHash("sha256").update(readFileSync(script)).digest("hex").slice(0, 12);
  const dir = join(tmpdir(), `kelvara-sheet-fixtures-${hash}`);
  if (existsSync(dir)) return dir;
  const work = mkdtempSync(join(tmpdir(), "kelvara-sheet-make-"));
  execFileSync("bash", [script, work], { stdio: "ignore", timeout: 240000 });
  try {
    renameSync(work, dir);
  } catch {
    // Another test file made them meanwhile.
    rmSync(work, { recursive: true, force: true });
  }
  return dir;
}

export const fixture = (name: string): Uint8Array => new Uint8Array(readFileSync(join(sheetFixtures(), name)));
