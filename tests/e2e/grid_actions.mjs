// Working the sheet view's grid in end-to-end tests as a user does: clicking cells, typing into them,
// choosing from the right-click menu, committing; and the tests' own look at the database through the
// console's command. Shared by the test files that edit and select.

import assert from 'node:assert/strict';
import { Keys, waitFor } from './harness.mjs';

// The grid's geometry as the program sets it: 100 px row headers, 150 px columns, a 30 px header row and
// 25 px rows.
export const ROW_HEADER = 100;
export const COLUMN = 150;
export const HEADER = 30;
export const ROW = 25;

export const button = (name) => `button[aria-label="${name}"]`;
export const COMMIT = button('修正を SQLite に反映する');
const menuItem = (text) => ({ xpath: `//div[contains(@class,'grid-context-menu')]//button[normalize-space(.)='${text}']` });

/** Where the grid's canvas lies in the window. */
export function canvasRect(program) {
  return waitFor(() => program.rectOf('.sheet-grid canvas[data-testid=data-grid-canvas]'), {
    until: (r) => r !== null && r.width > 0,
    what: "the grid's canvas",
  });
}

/** Window coordinates of the middle of a cell (rows one line high). */
export async function cellPoint(program, col, row) {
  const canvas = await canvasRect(program);
  return [canvas.x + ROW_HEADER + COLUMN * col + COLUMN / 2, canvas.y + HEADER + ROW * row + ROW / 2];
}

/** One query through the console's command, from the page: the tests' own look at the database. */
export async function query(program, sql) {
  const answer = await program.pageFetch('/ipc/invoke_query_console', JSON.stringify({ query: sql }));
  assert.equal(answer.status, 200, answer.body);
  return JSON.parse(answer.body);
}

/** The table name of the only sheet open. */
export async function sheetTable(program) {
  const rows = await query(program, "SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'T*'");
  assert.equal(rows.length, 1, JSON.stringify(rows));
  return rows[0][0];
}

const editorOpen = (program) => program.execute(() => document.querySelector('#portal textarea') !== null);

/** Selects a cell, opens its editor with Enter, replaces its text and confirms with Enter. */
export async function typeInto(program, col, row, text) {
  const before = (await program.screen()).view.pendingCount;
  const [x, y] = await cellPoint(program, col, row);
  for (let attempt = 1; !(await editorOpen(program)); attempt++) {
    await program.pointer([{ move: [x, y] }, { down: true }, { up: true }]);
    await program.waitForScreen((s) => s.selection === `${row},${col},${row},${col}`, `cell ${col},${row} selected`);
    await program.pressKeys(Keys.ENTER);
    try {
      await waitFor(() => editorOpen(program), { until: (open) => open, what: `the editor of cell ${col},${row}`, timeoutMs: 5000 });
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
  await program.pressKeys(Keys.CONTROL, 'a');
  await program.typeText(text);
  await program.pressKeys(Keys.ENTER);
  return program.waitForScreen((s) => s.view.pendingCount > before || s.view.redoCount > 0, `the edit of cell ${col},${row} pending`);
}

/** Opens the grid's right-click menu on a cell and chooses `item`, waiting for `effect`. */
export async function menuOn(program, col, row, item, effect, what) {
  const [x, y] = await cellPoint(program, col, row);
  await program.pointer([{ move: [x, y] }, { down: true, button: 2 }, { up: true, button: 2 }]);
  await program.waitForScreen((s) => s.gridMenu.includes(item), `the grid menu on cell ${col},${row}`);
  return program.clickAndWait(menuItem(item), effect, { what });
}

/** Clicks a cell and waits until it is the only one selected. */
export async function selectCell(program, col, row) {
  const [x, y] = await cellPoint(program, col, row);
  await program.pointer([{ move: [x, y] }, { down: true }, { up: true }]);
  return program.waitForScreen((s) => s.selection === `${row},${col},${row},${col}`, `cell ${col},${row} selected`);
}

/** Selects rows `first` to `last` of column `col`: a click on the first, Shift+Down to the last. */
export async function selectColumnCells(program, col, first, last) {
  await program.waitForSettled();
  await selectCell(program, col, first);
  for (let r = first; r < last; r++) await program.pressKeys(Keys.SHIFT, Keys.ARROW_DOWN);
  return program.waitForScreen((s) => s.selection === `${first},${col},${last},${col}`, `rows ${first} to ${last} of column ${col} selected`);
}

/** Commits the pending changes with the toolbar's button and waits for the page that follows. */
export async function commit(program) {
  const before = (await program.screen()).view.pageKey;
  return program.clickAndWait(COMMIT, (s) => s.settled && s.view.pendingCount === 0 && s.view.pageKey > before, {
    what: 'the commit and the page after it',
    timeoutMs: 30000,
  });
}
