// End-to-end tests of editing a sheet in the real program (WebKitWebDriver under Xvfb): typed edits and
// their commit, rows inserted between their neighbours and removed, undo and redo, a keyboard paste past
// the last row (of cells copied in the grid, and of a block another program put on the clipboard), a fill
// with the fill handle, and a commit that fails and keeps what the user typed.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import { writeCsv } from './fixtures.mjs';
import { button, cellPoint, COLUMN, COMMIT, commit, menuOn, query, ROW, selectCell, sheetTable, typeInto } from './grid_actions.mjs';
import { harnessForFile, Keys, requireTools, runTool, stop, waitFor } from './harness.mjs';

const shared = harnessForFile();

/**
 * Puts `text` on the system clipboard of the harness's display as another program does: xclip owns the
 * clipboard until it is ended (by the returned function) or another program takes it.
 */
async function clipboardFromAnotherProgram(harness, dir, text) {
  await requireTools('xclip');
  const file = path.join(dir, 'clipboard.txt');
  await writeFile(file, text);
  const env = { ...process.env, DISPLAY: harness.display };
  // -quiet: in the foreground, so the test can end it.
  const owner = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-i', file], { env, stdio: 'ignore' });
  const end = () => stop(owner);
  try {
    await waitFor(() => runTool('xclip', ['-o', '-selection', 'clipboard'], { env, timeoutMs: 5000 }), {
      until: (out) => out === text,
      what: 'the text on the clipboard, as another program reads it',
    });
  } catch (error) {
    await end();
    throw error;
  }
  return end;
}

describe('editing a sheet', () => {
  it('typed edits, a text with a quote: pending, counted on the button, committed; a number sort places them', async () => {
    const file = await writeCsv(shared.dir, 'typed.csv', 20);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      const table = await sheetTable(program);
      await typeInto(program, 1, 2, '100');
      let s = await typeInto(program, 0, 4, "it's ok");
      assert.equal(s.view.pendingCount, 2);
      assert.equal(await program.execute((b) => document.querySelector(b).textContent, [COMMIT]), '2');
      await commit(program);
      await program.waitForScreen((s) => s.firstRows?.[4]?.[0] === "it's ok", 'the committed text on the page again');
      assert.deepEqual(await query(program, `SELECT col_1, col_2, col_2_real FROM "${table}" WHERE id IN (3, 5) ORDER BY id`), [
        ['r3', '100', '100'],
        ["it's ok", '5', '5'],
      ]);
      const last = await query(program, `SELECT col_1 FROM "${table}" WHERE deleted_at IS NULL ORDER BY col_2_real DESC LIMIT 1`);
      assert.deepEqual(last, [['r3']]);
    } finally {
      await program.end();
    }
  });

  it('rows inserted above and below land between their neighbours; removed rows of two ranges go', async () => {
    const file = await writeCsv(shared.dir, 'rows.csv', 6);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      const table = await sheetTable(program);
      // A row deleted before: the page's numbers and the stored ordinals no longer agree.
      await query(program, `UPDATE "${table}" SET deleted_at = 1 WHERE id = 2`);
      let s = await program.clickAndWait(button('再度データを取得する'), (s) => s.settled && s.view.pageRows === 5, {
        what: 'the page without row 2',
      });
      const key = s.view.pageKey;
      s = await menuOn(program, 0, 0, '行を上に挿入', (s) => s.view.pageRows === 6 && s.view.pendingCount === 1, 'a row above the first');
      s = await menuOn(program, 0, 3, '行を下に挿入', (s) => s.view.pageRows === 7 && s.view.pendingCount === 2, 'a row below r4');
      await typeInto(program, 0, 0, 'top');
      await typeInto(program, 0, 4, 'after-r4');
      // Undo and redo of the typed edit and of the insertion.
      s = await program.pressKeys(Keys.CONTROL, 'z').then(() => program.waitForScreen((s) => s.view.redoCount === 1, 'one undo'));
      s = await program.pressKeys(Keys.CONTROL, 'y').then(() => program.waitForScreen((s) => s.view.redoCount === 0 && s.view.pendingCount === 4, 'one redo'));
      s = await commit(program);
      assert.ok(s.view.pageKey > key);
      const order = await query(program, `SELECT col_1 FROM "${table}" WHERE deleted_at IS NULL ORDER BY ordinal, id`);
      assert.deepEqual(order.map((r) => r[0]), ['top', 'r1', 'r3', 'r4', 'after-r4', 'r5', 'r6']);

      // Rows of two ranges: r1 and r5..r6 (grid rows 1, 5, 6), chosen with Ctrl.
      const [x1, y1] = await cellPoint(program, 0, 1);
      const [x5, y5] = await cellPoint(program, 0, 5);
      const [x6, y6] = await cellPoint(program, 0, 6);
      await program.pointer([{ move: [x1, y1] }, { down: true }, { up: true }]);
      await program.actions([
        // Ctrl held down while the mouse drags over rows 5 and 6 (one pause per mouse step).
        {
          type: 'key',
          id: 'keyboard',
          actions: [
            { type: 'keyDown', value: Keys.CONTROL },
            ...Array.from({ length: 3 }, () => ({ type: 'pause', duration: 0 })),
            { type: 'keyUp', value: Keys.CONTROL },
          ],
        },
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pause', duration: 0 },
            { type: 'pointerMove', origin: 'viewport', x: Math.round(x5), y: Math.round(y5), duration: 0 },
            { type: 'pointerDown', button: 0 },
            { type: 'pointerMove', origin: 'viewport', x: Math.round(x6), y: Math.round(y6), duration: 0 },
            { type: 'pointerUp', button: 0 },
          ],
        },
      ]);
      await program.waitForScreen((s) => s.selection === '1,0,1,0;5,0,6,0', 'two ranges selected');
      s = await menuOn(program, 0, 5, '行を削除', (s) => s.view.pageRows === 4 && s.view.pendingCount === 1, 'three rows removed as one change');
      await commit(program);
      const left = await query(program, `SELECT col_1 FROM "${table}" WHERE deleted_at IS NULL ORDER BY ordinal, id`);
      assert.deepEqual(left.map((r) => r[0]), ['top', 'r3', 'r4', 'after-r4']);
    } finally {
      await program.end();
    }
  });

  it('a 3 x 3 block copied and pasted with Ctrl+V past the last row, and by the menu; one undo step each', async () => {
    const file = await writeCsv(shared.dir, 'paste.csv', 5);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      const table = await sheetTable(program);
      const [x0, y0] = await cellPoint(program, 0, 0);
      const [x2, y2] = await cellPoint(program, 2, 2);
      await program.pointer([{ move: [x0, y0] }, { down: true }, { move: [x2, y2] }, { up: true }]);
      await program.waitForScreen((s) => s.selection === '0,0,2,2', 'the block selected');
      await program.pressKeys(Keys.CONTROL, 'c');
      const [x4, y4] = await cellPoint(program, 0, 4);
      await program.pointer([{ move: [x4, y4] }, { down: true }, { up: true }]);
      await program.waitForScreen((s) => s.selection === '4,0,4,0', 'the last row chosen');
      await program.pressKeys(Keys.CONTROL, 'v');
      const pasted = JSON.stringify([
        ['r1', '1', 'v1_0'],
        ['r2', '2', 'v2_0'],
        ['r3', '3', 'v3_0'],
      ]);
      await program.waitForScreen(
        (s) => s.view.pendingCount === 1 && s.view.pageRows === 7 && JSON.stringify(s.firstRows?.slice(4)) === pasted,
        'the paste, two rows appended',
      );
      await program.pressKeys(Keys.CONTROL, 'z');
      await program.waitForScreen((s) => s.view.pendingCount === 0 && s.view.pageRows === 5, 'the paste undone as one step');
      await program.pressKeys(Keys.CONTROL, 'y');
      await program.waitForScreen((s) => s.view.pendingCount === 1 && s.view.pageRows === 7, 'the paste back');
      // The menu's paste reads the same clipboard and starts at the chosen cell.
      await menuOn(program, 1, 0, '貼り付け', (s) => s.view.pendingCount === 2, 'the menu paste');
      await commit(program);
      const rows = await query(program, `SELECT col_1, col_2, col_3, col_3_real FROM "${table}" WHERE deleted_at IS NULL ORDER BY ordinal, id`);
      assert.deepEqual(rows, [
        ['r1', 'r1', '1', '1'],
        ['r2', 'r2', '2', '2'],
        ['r3', 'r3', '3', '3'],
        ['r4', '4', 'v4_0', ''],
        ['r1', '1', 'v1_0', ''],
        ['r2', '2', 'v2_0', ''],
        ['r3', '3', 'v3_0', ''],
      ]);
    } finally {
      await program.end();
    }
  });

  it('a commit that fails applies nothing, says why and keeps the edits; another sheet\'s first batch leaves them', async () => {
    const file = await writeCsv(shared.dir, 'fails.csv', 5);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      const table = await sheetTable(program);
      await menuOn(program, 0, 4, '行を下に挿入', (s) => s.view.pendingCount === 1, 'a row below the last');
      await typeInto(program, 0, 5, 'new');
      await typeInto(program, 1, 0, 'changed');
      const key = (await program.screen()).view.pageKey;
      await program.execute(() => window.dispatchEvent(new CustomEvent('emit-first', { detail: null })));
      await query(program, `ALTER TABLE "${table}" RENAME TO "Tgone"`);
      let s = await program.clickAndWait(COMMIT, (s) => s.settled && s.view.commitError !== null, { what: 'the failed commit' });
      assert.match(s.view.commitError, /^修正を SQLite に反映できませんでした: no such table/);
      assert.equal(s.view.pendingCount, 3);
      assert.equal(s.view.pageKey, key, 'no page load took the edits away');
      await query(program, `ALTER TABLE "Tgone" RENAME TO "${table}"`);
      s = await commit(program);
      assert.equal(s.view.commitError, null);
      const rows = await query(program, `SELECT col_1, col_2 FROM "${table}" WHERE deleted_at IS NULL ORDER BY ordinal, id`);
      assert.deepEqual(rows, [
        ['r1', 'changed'],
        ['r2', '2'],
        ['r3', '3'],
        ['r4', '4'],
        ['r5', '5'],
        ['new', ''],
      ]);
    } finally {
      await program.end();
    }
  });

  it('a cell dragged down by its fill handle over three rows fills them; the commit writes them', async () => {
    const file = await writeCsv(shared.dir, 'fill.csv', 6);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      const table = await sheetTable(program);
      await typeInto(program, 2, 1, 'filled');
      await selectCell(program, 2, 1);
      // The handle sits 2 px inside the bottom-right corner of the selection's last cell.
      const [x, y] = await cellPoint(program, 2, 1);
      const handle = [x + COLUMN / 2 - 2, y + ROW / 2 - 2];
      // The grid takes the fill's extent from the last move it has drawn when the button goes up: the drag
      // goes row by row, each step once the page has drawn the frames after it.
      const mouse = (actions) => ({ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions });
      const moveTo = ([px, py]) => ({ type: 'pointerMove', origin: 'viewport', x: Math.round(px), y: Math.round(py), duration: 0 });
      const drawn = () => program.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));
      await program.request('POST', '/actions', { actions: [mouse([moveTo(handle), { type: 'pointerDown', button: 0 }])] });
      await drawn();
      for (let row = 2; row <= 4; row++) {
        await program.request('POST', '/actions', { actions: [mouse([moveTo([handle[0], handle[1] + ROW * (row - 1)])])] });
        await drawn();
      }
      await program.actions([mouse([{ type: 'pointerUp', button: 0 }])]);
      const column = (s) => s.firstRows?.slice(0, 6).map((r) => r[2]);
      const s = await program.waitForScreen(
        (s) => s.view.pendingCount === 2 && JSON.stringify(column(s)) === JSON.stringify(['v1_0', 'filled', 'filled', 'filled', 'filled', 'v6_0']),
        'the fill over rows 3 to 5 as one more pending change',
      );
      assert.equal(s.view.pageRows, 6);
      await commit(program);
      const rows = await query(program, `SELECT col_1, col_3 FROM "${table}" WHERE deleted_at IS NULL ORDER BY ordinal, id`);
      assert.deepEqual(rows, [
        ['r1', 'v1_0'],
        ['r2', 'filled'],
        ['r3', 'filled'],
        ['r4', 'filled'],
        ['r5', 'filled'],
        ['r6', 'v6_0'],
      ]);
    } finally {
      await program.end();
    }
  });

  it('a 3 x 3 block another program put on the clipboard, pasted with Ctrl+V past the last row', async () => {
    const file = await writeCsv(shared.dir, 'outside.csv', 4);
    const { program } = await shared.harness.openAndSettle([file]);
    // Tab-separated lines as a spreadsheet program copies them, with a quote and a CR LF line end.
    let endClipboard = async () => {};
    try {
      endClipboard = await clipboardFromAnotherProgram(shared.harness, shared.dir, "a1\ta2\ta3\r\nb1\tit's\t12.5\nc1\tc2\tc3\n");
      const table = await sheetTable(program);
      await selectCell(program, 0, 2);
      await program.pressKeys(Keys.CONTROL, 'v');
      const pasted = JSON.stringify([
        ['r1', '1', 'v1_0'],
        ['r2', '2', 'v2_0'],
        ['a1', 'a2', 'a3'],
        ['b1', "it's", '12.5'],
        ['c1', 'c2', 'c3'],
      ]);
      const s = await program.waitForScreen(
        (s) => s.view.pendingCount === 1 && JSON.stringify(s.firstRows) === pasted,
        'the block on rows 3 to 5, one row appended, one pending change',
      );
      assert.equal(s.view.pageRows, 5);
      await commit(program);
      const rows = await query(program, `SELECT col_1, col_2, col_3, col_3_real FROM "${table}" WHERE deleted_at IS NULL ORDER BY ordinal, id`);
      assert.deepEqual(rows, [
        ['r1', '1', 'v1_0', ''],
        ['r2', '2', 'v2_0', ''],
        ['a1', 'a2', 'a3', ''],
        ['b1', "it's", '12.5', '12.5'],
        ['c1', 'c2', 'c3', ''],
      ]);
    } finally {
      await endClipboard();
      await program.end();
    }
  });
});
