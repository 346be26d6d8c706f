// Files for the program to open, written per run, and the page's file-drop event.
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

/** A new folder for the fixtures of one run. */
export function fixtureDir() {
  return mkdtemp(path.join(tmpdir(), 'sheetlark-fixtures-'));
}

/** Deletes a fixture folder with everything in it. */
export function removeFixtureDir(dir) {
  return dir ? rm(dir, { recursive: true, force: true }) : undefined;
}

/** A CSV file of `rows` rows: row i (from 1) holds "r{i}" and its number, then `extra` further columns. */
export async function writeCsv(dir, name, rows, extra = 1) {
  const lines = [];
  for (let i = 1; i <= rows; i++) {
    const cells = [`r${i}`, String(i)];
    for (let c = 0; c < extra; c++) cells.push(`v${i}_${c}`);
    lines.push(cells.join(','));
  }
  const file = path.join(dir, name);
  await writeFile(file, lines.join('\n') + '\n');
  return file;
}

/** The shell's file-drop event, as the GTK drop handler dispatches it after a drop on the window. */
export function dropFiles(program, paths) {
  return program.execute((list) => window.dispatchEvent(new CustomEvent('file-drop', { detail: list })), [paths]);
}
