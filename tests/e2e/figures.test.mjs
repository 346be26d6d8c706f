// End-to-end tests of the figures the sheet view and the status bar show, in the real program: the total,
// the range and the last page after a commit that added and removed rows; the statistics of the selection
// after a search changed the rows under it, after an edit of the selected cells and after its sheet was
// closed, and the count grouped as the sum is; and the matching rows beside the sheet's own total while a
// search narrows the rows.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { fixtureDir, removeFixtureDir, writeCsv } from './fixtures.mjs';
import { button, canvasRect, COLUMN, commit, HEADER, menuOn, ROW_HEADER, selectCell, selectColumnCells } from './grid_actions.mjs';
import { gridShowsPage } from './settings_dialog.mjs';
import { Harness, Keys } from './harness.mjs';

let harness;
let dir;
let program;
before(async () => {
  harness = await Harness.start();
  dir = await fixtureDir();
  // Row i (from 1): "r{i}", i, "v{i}_0".
  const big = await writeCsv(dir, 'big.csv', 3000);
  const small = await writeCsv(dir, 'small.csv', 3);
  ({ program } = await harness.openAndSettle([big, small]));
});
after(async () => {
  await program?.end();
  await harness?.stop();
  await removeFixtureDir(dir);
});

const stats = (s) => [s.statusBar.average, s.statusBar.count, s.statusBar.sum];
const SEARCH = 'input[aria-label="シート内を検索 (Ctrl+F)"]';

async function search(text) {
  const before = (await program.waitForSettled()).view.pageKey;
  const field = await program.find(SEARCH);
  await field.click();
  await field.type(Keys.CONTROL, 'a', Keys.NULL);
  await field.type(text === '' ? Keys.BACKSPACE : text, Keys.ENTER);
  return program.waitForScreen((s) => s.view.search === text && s.view.pageKey > before && s.settled, `the search "${text}"`);
}

describe('figures after commits, searches and edits', () => {
  it('after a commit the total, the range and the last page are the sheet as it is now', async () => {
    let s = await program.waitForSettled();
    assert.equal(s.total, '全 3,000 件');
    await selectColumnCells(program, 0, 1, 2);
    await menuOn(program, 0, 1, '行を下に挿入', (sc) => sc.view.pendingCount === 1 && sc.rows === 1002, 'two rows inserted');
    await menuOn(program, 0, 6, '行を削除', (sc) => sc.view.pendingCount === 2, 'a row removed');
    s = await commit(program);
    assert.equal(s.total, '全 3,001 件');
    s = await program.clickAndWait(button('最後のデータまで移動する'), (sc) => sc.view.pageOffset === 2001 && sc.settled && gridShowsPage(sc), {
      what: 'the last page',
    });
    assert.equal(s.range, '2,002-3,001件');
    // Rows 1 to 3, the two new rows, row 4; row 5 was removed: position 2,002 is row 2,001.
    assert.deepEqual(s.firstRows[0].slice(0, 2), ['r2001', '2001']);
    s = await program.clickAndWait(button('最初のデータまで移動する'), (sc) => sc.view.pageOffset === 0 && sc.settled, {
      what: 'the first page',
    });
    assert.equal(s.total, '全 3,001 件');
  });

  it('while a search narrows the rows the total names the matches and the sheet', async () => {
    const s = await search('r29');
    // r29, r290 to r299, r2900 to r2999
    assert.equal(s.total, '該当 111 件 / 全 3,001 件');
    assert.equal(s.view.matchedText, '該当 111 件');
    assert.equal(s.range, '1-111件');
    const cleared = await search('');
    assert.equal(cleared.total, '全 3,001 件');
    assert.equal(cleared.view.matchedText, null);
  });

  it('the statistics follow the cells under the selection: a search, an edit; the count is grouped', async () => {
    await selectColumnCells(program, 1, 0, 1);
    await program.waitForScreen((s) => s.statusBar.sum === '合計: 3', 'the sum of 1 and 2');
    // The search puts rows 300 and 301 under the selection.
    await search('r30');
    let s = await program.waitForScreen((sc) => sc.statusBar.sum === '合計: 330', 'the sum of the rows now selected');
    assert.deepEqual(stats(s), ['平均: 165', '個数: 2', '合計: 330']);
    await search('');
    // An edit of the selected cells: Delete empties them, and empty cells count as 0. The search box has the
    // keys, and a click on the first cell of a range keeps the range: another cell first.
    await selectCell(program, 0, 5);
    await selectColumnCells(program, 1, 0, 1);
    await program.waitForScreen((sc) => sc.statusBar.sum === '合計: 3', 'the sum of 1 and 2 again');
    await program.pressKeys(Keys.DELETE);
    s = await program.waitForScreen((sc) => sc.view.pendingCount > 0 && sc.statusBar.sum === '合計: 0', 'the sum of the emptied cells');
    assert.deepEqual(stats(s), ['平均: 0', '個数: 2', '合計: 0']);
    // A whole column of a page: 1,000 cells.
    const canvas = await canvasRect(program);
    const [x, y] = [canvas.x + ROW_HEADER + COLUMN / 3, canvas.y + HEADER / 2];
    await program.pointer([{ move: [x, y] }, { down: true }, { up: true }]);
    s = await program.waitForScreen((sc) => sc.statusBar.count === '個数: 1,000', 'a column of 1,000 cells selected');
  });

  it('the statistics go with the sheet they were worked out on', async () => {
    let s = await program.waitForScreen((sc) => sc.statusBar.count !== null, 'statistics shown');
    assert.ok(s.view.pendingCount > 0, 'the edit is still pending');
    // Leaving the sheet asks about the pending edit first.
    await program.clickAndWait('[role=tab][aria-label="small.csv"]', (sc) => sc.dialogs.length === 1, { what: 'the question' });
    s = await program.clickAndWait({ xpath: "//div[contains(@class,'modal') and contains(@class,'show')]//button[contains(.,'破棄')]" },
      (sc) => sc.tabs[1].active && sc.settled, { what: 'the other sheet' });
    assert.deepEqual(stats(s), [null, null, null]);
    await selectColumnCells(program, 1, 0, 2);
    await program.waitForScreen((sc) => sc.statusBar.sum === '合計: 6', 'the sum of the small sheet');
    // Closed, the sheet takes its statistics with it: the first sheet comes back with its own selection (a
    // column of texts and the two empty cells of the new rows, which count as 0).
    s = await program.clickAndWait('button[aria-label="small.csv を閉じる"]', (sc) => sc.tabs.length === 1 && sc.settled, {
      what: 'the small sheet closed',
    });
    s = await program.waitForScreen((sc) => sc.selection === '0,0,999,0' && sc.statusBar.count !== null, 'the first sheet\'s selection');
    assert.deepEqual(stats(s), ['平均: 0', '個数: 1,000', '合計: 0']);
  });
});
