// End-to-end tests of a large page in the real program: "全て" on a sheet of 60,000 rows (twelve blocks of
// rows) shows at once, without a question; a jump to the end and back shows the right rows and row numbers;
// a whole column is copied exactly though most of its rows were never fetched, and its statistics are the
// core's; sorting and a search work on the whole page; a row far down is edited, committed and found again.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { fixtureDir, removeFixtureDir, writeCsv } from './fixtures.mjs';
import { canvasRect, cellPoint, COLUMN, commit, HEADER, query, ROW_HEADER, selectCell, sheetTable } from './grid_actions.mjs';
import { apply, choose, openColumnSettings } from './settings_dialog.mjs';
import { Harness, Keys, waitFor } from './harness.mjs';

const ROWS = 60000;
const PAGE_SIZE = 'button[aria-label^="表示件数を変更する"]';
const SEARCH = 'input[aria-label="シート内を検索 (Ctrl+F)"]';
const everyRow = { xpath: "//a[contains(@class,'dropdown-item') and normalize-space(.)='全て']" };

let harness;
let dir;
let program;
before(async () => {
  harness = await Harness.start();
  dir = await fixtureDir();
  // Row i (from 1): "r{i}", i, "v{i}_0".
  const file = await writeCsv(dir, 'large.csv', ROWS);
  ({ program } = await harness.openAndSettle([file], { timeoutMs: 120000 }));
});
after(async () => {
  await program?.end();
  await harness?.stop();
  await removeFixtureDir(dir);
});

/** Every block in view has arrived and nothing is on its way. */
const still = (s) => s.settled && s.view.blocksLoading === 0 && s.view.viewRowNumbers.every((n) => n !== '');
/** The rows in view are the sheet's rows `first`, `first + 1`, ... in its own order. */
const rowsInViewFrom = (s, first) => s.view.viewRowNumbers.every((n, i) => Number(n) === first + i);

async function showEveryRow() {
  await program.clickAndWait(PAGE_SIZE, (s) => s.menu.includes('全て'), { what: 'the page size menu', repeatable: true });
  return program.clickAndWait(everyRow, (s) => s.view.pageRows === ROWS && still(s), { what: 'every row on one page' });
}

/** Clicks the top-left cell in view (whichever row that is) and waits until a cell of column A is selected. */
async function focusGrid() {
  const [x, y] = await cellPoint(program, 0, 0);
  await program.pointer([{ move: [x, y] }, { down: true }, { up: true }]);
  return program.waitForScreen((s) => /^(\d+),0,\1,0$/.test(s.selection ?? ''), 'a cell of column A selected');
}

async function clipboard() {
  const answer = await program.pageFetch('/shell/read_clipboard', '{}');
  return answer.status === 200 ? JSON.parse(answer.body) : null;
}

describe('every row of a large sheet on one page', () => {
  it('shows at once, and a jump to the end and back shows the right rows', async () => {
    let s = await showEveryRow();
    assert.equal(s.dialogs.length, 0);
    assert.equal(s.range, '1-60,000件');
    assert.deepEqual(s.view.rowNumbers, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    await selectCell(program, 0, 0);
    await program.pressKeys(Keys.CONTROL, Keys.END);
    s = await program.waitForScreen(
      (sc) => still(sc) && sc.view.viewFirstRow > ROWS - 40 && rowsInViewFrom(sc, sc.view.viewFirstRow + 1),
      'the last rows in view with their numbers',
    );
    assert.equal(s.selection, `${ROWS - 1},2,${ROWS - 1},2`);
    await program.pressKeys(Keys.CONTROL, Keys.HOME);
    await program.waitForScreen(
      (sc) => still(sc) && sc.view.viewFirstRow === 0 && rowsInViewFrom(sc, 1) && sc.firstCell === 'r1',
      'the first rows again',
    );
  });

  it('copies a whole column exactly, and its statistics come from the core', async () => {
    const canvas = await canvasRect(program);
    // The header of column B, left of its menu zone: the whole column is selected.
    await program.pointer([{ move: [canvas.x + ROW_HEADER + COLUMN + 40, canvas.y + HEADER / 2] }, { down: true }, { up: true }]);
    await program.waitForScreen((sc) => sc.selection === `0,1,${ROWS - 1},1`, 'column B selected');
    const s = await program.waitForScreen((sc) => sc.statusBar.count === '個数: 60,000' && sc.statusBar.sum !== null, 'the statistics of column B');
    assert.deepEqual([s.statusBar.average, s.statusBar.sum], ['平均: 30000.50', '合計: 1,800,030,000']);

    await program.pressKeys(Keys.CONTROL, 'c');
    const expected = Array.from({ length: ROWS }, (_, i) => String(i + 1)).join('\n');
    const copied = await waitFor(clipboard, { until: (text) => text === expected, what: 'column B on the clipboard', timeoutMs: 60000 });
    assert.equal(copied.length, expected.length);
    await program.waitForScreen((sc) => sc.view.copyProgress === null, 'the copy notice gone');
  });

  it('copies two columns apart side by side, as the grid copies rows it holds', async () => {
    const canvas = await canvasRect(program);
    const header = (column) => [canvas.x + ROW_HEADER + COLUMN * column + 40, canvas.y + HEADER / 2];
    await program.pointer([{ move: header(2) }, { down: true }, { up: true }]);
    await program.waitForScreen((sc) => sc.selection === `0,2,${ROWS - 1},2`, 'column C selected');
    // Column A added with Ctrl held through the click: two ranges, not one.
    const [x, y] = header(0);
    const pause = { type: 'pause', duration: 0 };
    await program.actions([
      { type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: Keys.CONTROL }, pause, pause, pause, { type: 'keyUp', value: Keys.CONTROL }] },
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [pause, { type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0 }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }, pause],
      },
    ]);
    await program.waitForScreen((sc) => sc.statusBar.count === '個数: 120,000', 'columns A and C selected');

    await program.pressKeys(Keys.CONTROL, 'c');
    const expected = Array.from({ length: ROWS }, (_, i) => `r${i + 1}\tv${i + 1}_0`).join('\n');
    const copied = await waitFor(clipboard, { until: (text) => text === expected, what: 'columns A and C on the clipboard', timeoutMs: 60000 });
    assert.equal(copied.length, expected.length);
    await program.waitForScreen((sc) => sc.view.copyProgress === null, 'the copy notice gone');
    // Column B alone again: a click on a cell of a selected column would not select the cell.
    await program.pointer([{ move: header(1) }, { down: true }, { up: true }]);
    await program.waitForScreen((sc) => sc.selection === `0,1,${ROWS - 1},1`, 'column B selected');
  });

  it('sorts and searches the whole page', async () => {
    await openColumnSettings(program, 1);
    await choose(program, "@id='column-sort-order'", '降順 (大→小)', (dl) => dl.badge === '降順', 'the descending order');
    await choose(program, "@id='column-sort-type'", '数値', (dl) => dl.type === 'real', 'the number sort type');
    let s = await apply(program, (sc) => sc.view.headers[1].sort === 'desc' && still(sc), 'column B sorted down');
    assert.equal(s.range, '1-60,000件');
    assert.deepEqual(s.view.rowNumbers.slice(0, 3), [60000, 59999, 59998]);
    await focusGrid();
    await program.pressKeys(Keys.CONTROL, Keys.END);
    s = await program.waitForScreen((sc) => still(sc) && sc.view.viewFirstRow > ROWS - 40, 'the end of the sorted page');
    assert.equal(Number(s.view.viewRowNumbers[0]), ROWS - s.view.viewFirstRow);

    const before = s.view.pageKey;
    const field = await program.find(SEARCH);
    await field.click();
    await field.type('r5999', Keys.ENTER);
    s = await program.waitForScreen((sc) => sc.view.search === 'r5999' && sc.view.pageKey > before && still(sc), 'the search');
    // r5999 and r59990 to r59999, largest first (the first ten numbers are reported).
    assert.equal(s.view.pageRows, 11);
    assert.deepEqual(s.view.rowNumbers, [59999, 59998, 59997, 59996, 59995, 59994, 59993, 59992, 59991, 59990]);
    await field.click();
    await field.type(Keys.CONTROL, 'a', Keys.NULL, Keys.BACKSPACE, Keys.ENTER);
    await program.waitForScreen((sc) => sc.view.search === '' && sc.view.pageRows === ROWS && still(sc), 'the search cleared');
    await openColumnSettings(program, 1);
    await choose(program, "@id='column-sort-order'", '並べ替えなし', (dl) => dl.badge === null, 'no order');
    await apply(program, (sc) => sc.view.headers[1].sort === null && still(sc) && sc.view.rowNumbers[0] === 1, 'the sheet order again');
  });

  it('edits a row far down, commits it, and finds it again after a reload', async () => {
    await focusGrid();
    await program.pressKeys(Keys.CONTROL, Keys.END);
    await program.waitForScreen((sc) => still(sc) && sc.selection === `${ROWS - 1},2,${ROWS - 1},2`, 'the last cell');
    await program.pressKeys(Keys.ENTER);
    await waitFor(() => program.execute(() => document.querySelector('#portal textarea') !== null), { until: Boolean, what: 'the editor' });
    await program.pressKeys(Keys.CONTROL, 'a');
    await program.typeText('far down');
    await program.pressKeys(Keys.ENTER);
    await program.waitForScreen((sc) => sc.view.pendingCount === 1, 'the edit pending');
    await commit(program);
    const table = await sheetTable(program);
    assert.deepEqual(await query(program, `SELECT col_3 FROM "${table}" WHERE col_2 = '${ROWS}'`), [['far down']]);

    await program.clickAndWait('button[aria-label="再度データを取得する"]', (sc) => still(sc), { what: 'the reload' });
    await focusGrid();
    await program.pressKeys(Keys.CONTROL, Keys.END);
    await program.waitForScreen((sc) => still(sc) && sc.view.viewFirstRow > ROWS - 40, 'the end again');
    // The grid writes its cells' texts for assistive technology after it draws them.
    const last = await waitFor(() => program.execute((row) => document.getElementById(`glide-cell-3-${row}`)?.textContent ?? null, [ROWS - 1]), {
      until: (text) => text !== null,
      what: 'the last cell drawn',
    });
    assert.equal(last, 'far down');
  });
});
