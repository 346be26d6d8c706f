// End-to-end tests of sorting and filtering in the sheet view, in the real program: the filter button in a
// column header, the column settings dialog, the sort arrow, the rows and row numbers of sorted and filtered
// pages, paging over the matching rows, and a dialog that starts from its own column's settings each time.
// One program session runs the steps in order; each step starts from what the one before left.

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fixtureDir, removeFixtureDir } from './fixtures.mjs';
import { Harness } from './harness.mjs';
import {
  apply,
  choose,
  dialogButton,
  openColumnSettings,
  resizeColumn,
  typeInto,
  waitForColumnDialog,
} from './settings_dialog.mjs';

const ROWS = 2500;
// Row i (from 1): A "apple-i" on even rows, "pear-i" on odd; B a number, every one of 1..2500 once, in an
// order unlike the rows'; C, E fillers; D holds texts with single quotes on rows 100 to 102.
const b = (i) => ((i * 37) % ROWS) + 1;
const d = (i) => ({ 100: "it's", 101: 'its', 102: "it''s" })[i] ?? `d${i}`;
const row = (i) => [i % 2 === 0 ? `apple-${i}` : `pear-${i}`, String(b(i)), `q${i % 7}`, d(i), `e${i}`];
const rowsWhere = (keep) => Array.from({ length: ROWS }, (_, k) => k + 1).filter(keep);

let harness;
let dir;
let program;
before(async () => {
  harness = await Harness.start();
  dir = await fixtureDir();
  const file = path.join(dir, 'sort_filter.csv');
  await writeFile(file, Array.from({ length: ROWS }, (_, k) => row(k + 1).join(',')).join('\n') + '\n');
  ({ program } = await harness.openAndSettle([file]));
});
after(async () => {
  await program?.end();
  await harness?.stop();
  await removeFixtureDir(dir);
});

const SORT_ORDER = "@id='column-sort-order'";
const SORT_TYPE = "@id='column-sort-type'";
const operatorOf = (n) => `@aria-label='条件 ${n}の演算子'`;
const valueOf = (n) => `//input[@aria-label='条件 ${n}の値']`;
const marks = (s) => s.view.headers.map((h) => `${h.name}:${h.sort ?? '-'}:${h.conditions}`).join(' ');
const column = (s, c) => s.firstRows.map((r) => r[c]);

describe('sorting and filtering columns', () => {
  it('sorts a column by number ascending, then descending: the arrow, the rows and their numbers follow', async () => {
    const fresh = await openColumnSettings(program, 1);
    assert.deepEqual(fresh, { order: 'none', type: null, badge: null, conditions: [], empty: true });
    await choose(program, SORT_ORDER, '昇順 (小→大)', (dl) => dl.type !== null && dl.badge === '昇順', 'the ascending order');
    await choose(program, SORT_TYPE, '数値', (dl) => dl.type === 'real', 'the number sort type');
    const up = await apply(program, (s) => s.view.headers[1].sort === 'asc', 'column B sorted up by number');
    assert.equal(marks(up), 'A:-:0 B:asc:0 C:-:0 D:-:0 E:-:0');
    // By number, not by text ("1", "2", "3", not "1", "10", "100"); the row numbers stay those of the sheet.
    assert.deepEqual(column(up, 1).slice(0, 4), ['1', '2', '3', '4']);
    const byB = rowsWhere(() => true).sort((x, y) => b(x) - b(y));
    assert.deepEqual(up.view.rowNumbers.slice(0, 4), byB.slice(0, 4));
    assert.equal(up.view.pageOffset, 0);

    // The dialog opens on the column's own settings; descending turns the arrow and the rows round.
    await openColumnSettings(program, 1);
    await waitForColumnDialog(program, (dl) => dl.order === 'asc' && dl.type === 'real', "column B's own sort");
    await choose(program, SORT_ORDER, '降順 (大→小)', (dl) => dl.badge === '降順', 'the descending order');
    const down = await apply(program, (s) => s.view.headers[1].sort === 'desc', 'column B sorted down by number');
    assert.deepEqual(column(down, 1).slice(0, 3), ['2500', '2499', '2498']);
    assert.deepEqual(down.view.rowNumbers.slice(0, 3), byB.slice(-3).reverse());
  });

  it('filters two columns at once (含む and より大きい); the matching rows are counted and paged', async () => {
    // Another column's dialog starts empty: nothing of B's sort shows up in it.
    const fresh = await openColumnSettings(program, 0);
    assert.deepEqual(fresh, { order: 'none', type: null, badge: null, conditions: [], empty: true });
    await program.click(dialogButton('最初の条件を追加'));
    await waitForColumnDialog(program, (dl) => dl.conditions.length === 1, 'the first condition');
    await choose(program, operatorOf(1), '含む', (dl) => dl.conditions[0].operator === 'LIKE', 'the operator 含む');
    await typeInto(program, valueOf(1), 'APPLE');
    await waitForColumnDialog(program, (dl) => dl.conditions[0].value === 'APPLE', 'the typed value');
    const apples = rowsWhere((i) => i % 2 === 0).length;
    // Applying A's settings removes B's sort: one column sorts at a time.
    const onA = await apply(program, (s) => s.view.matched === apples, 'the rows containing "apple" (any case)');
    assert.equal(marks(onA), 'A:-:1 B:-:0 C:-:0 D:-:0 E:-:0');
    assert.ok(column(onA, 0).every((v) => v.startsWith('apple-')), column(onA, 0).join());

    await openColumnSettings(program, 1);
    await program.click(dialogButton('最初の条件を追加'));
    await choose(program, operatorOf(1), 'より大きい', (dl) => dl.conditions[0]?.compare === 'real', 'より大きい, by number');
    await typeInto(program, valueOf(1), '400');
    await waitForColumnDialog(program, (dl) => dl.conditions[0].value === '400', 'the typed value');
    const both = rowsWhere((i) => i % 2 === 0 && b(i) > 400);
    assert.ok(both.length > 1000 && both.length < 2000, 'the fixture gives two pages');
    const first = await apply(program, (s) => s.view.matched === both.length, 'the rows passing both conditions');
    assert.equal(marks(first), 'A:-:1 B:-:1 C:-:0 D:-:0 E:-:0');
    assert.equal(first.view.pageRows, 1000);
    assert.equal(first.view.matchedText, `該当 ${both.length.toLocaleString('en-US')} 件`);
    assert.deepEqual(first.view.rowNumbers, both.slice(0, 10));
    assert.ok(column(first, 1).every((v) => Number(v) > 400));

    // The next page ends with the last matching row (it starts at most a page before the end).
    const last = both.length - 1000;
    const second = await program.clickAndWait(
      'button[aria-label="次のページを表示する"]',
      (s) => s.view.pageOffset === last && s.view.pageRows === 1000,
      { what: 'the second page of the matching rows' },
    );
    assert.deepEqual(second.view.rowNumbers, both.slice(last, last + 10));
    const nextEnabled = await program.execute(() => !document.querySelector('button[aria-label="次のページを表示する"]').disabled);
    assert.equal(nextEnabled, false, 'no page after the last matching row');
  });

  it("removes a column's conditions and keeps the others'; the page stays where it was", async () => {
    const at = (await program.waitForSettled()).view.pageOffset;
    assert.ok(at > 0);
    await openColumnSettings(program, 0);
    await waitForColumnDialog(program, (dl) => dl.conditions.length === 1 && dl.conditions[0].value === 'APPLE', "column A's own condition");
    await program.click({ xpath: "//div[contains(@class,'modal') and contains(@class,'show')]//button[@aria-label='条件 1を削除']" });
    await waitForColumnDialog(program, (dl) => dl.empty, 'no conditions left');
    const over400 = rowsWhere((i) => b(i) > 400);
    const s = await apply(program, (sc) => sc.view.matched === over400.length, 'the rows of B > 400 only');
    assert.equal(marks(s), 'A:-:0 B:-:1 C:-:0 D:-:0 E:-:0');
    assert.equal(s.view.pageOffset, at);
    assert.deepEqual(s.view.rowNumbers, over400.slice(at, at + 10));
  });

  it('"キャンセル" changes nothing, and the next opening shows the column as it is', async () => {
    const before = await program.waitForSettled();
    await openColumnSettings(program, 2);
    await choose(program, SORT_ORDER, '昇順 (小→大)', (dl) => dl.badge === '昇順', 'the ascending order');
    await program.click(dialogButton('最初の条件を追加'));
    await typeInto(program, valueOf(1), 'q3');
    await waitForColumnDialog(program, (dl) => dl.conditions[0]?.value === 'q3', 'the typed value');
    await program.click(dialogButton('キャンセル'));
    const after = await program.waitForScreen((s) => s.dialogs.length === 0 && s.settled, 'the dialog closed');
    assert.equal(marks(after), marks(before));
    assert.equal(after.view.matched, before.view.matched);
    const again = await openColumnSettings(program, 2);
    assert.deepEqual(again, { order: 'none', type: null, badge: null, conditions: [], empty: true });
    await program.click(dialogButton('キャンセル'));
    // A later page load shows nothing of the cancelled settings went anywhere.
    const reloaded = await program.clickAndWait(
      'button[aria-label="再度データを取得する"]',
      (s) => s.dialogs.length === 0 && s.view.pageKey > after.view.pageKey,
      { what: 'a reload after the cancel' },
    );
    assert.equal(marks(reloaded), marks(before));
    assert.deepEqual(reloaded.view.rowNumbers, before.view.rowNumbers);
  });

  it('a value with a single quote matches exactly that text', async () => {
    await openColumnSettings(program, 3);
    await program.click(dialogButton('最初の条件を追加'));
    await waitForColumnDialog(program, (dl) => dl.conditions[0]?.operator === '=', 'the condition 等しい');
    await typeInto(program, valueOf(1), "it's");
    await waitForColumnDialog(program, (dl) => dl.conditions[0].value === "it's", 'the typed value');
    // B > 400 still holds; rows 100 to 102 all pass it.
    assert.ok([100, 101, 102].every((i) => b(i) > 400));
    // The page stood past the one matching row: the view goes back to where it is.
    const s = await apply(program, (sc) => sc.view.matched === 1 && sc.view.pageRows === 1, "the one row holding it's");
    assert.equal(s.view.pageOffset, 0);
    assert.deepEqual(s.firstRows, [row(100)]);
    assert.deepEqual(s.view.rowNumbers, [100]);
  });

  it('a narrow column keeps its filter button: the dialog opens from it, on that column', async () => {
    const narrow = await resizeColumn(program, 3, 60);
    assert.equal(narrow.view.headers[3].conditions, 1);
    const open = await openColumnSettings(program, 3);
    assert.equal(open.conditions[0].value, "it's");
    await program.click(dialogButton('キャンセル'));
    await program.waitForScreen((sc) => sc.dialogs.length === 0 && sc.settled, 'the dialog closed');
  });
});
