// End-to-end tests of the table settings ("高度な設定") and the search field, in the real program: hiding
// columns, the first row made the header row (the column names, no longer a data row) and taken back,
// "キャンセル", renaming the table (refused, then taken), and a search that narrows the rows, is counted, and
// goes with Escape. One program session runs the steps in
// order; each step starts from what the one before left.

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fixtureDir, removeFixtureDir, writeCsv } from './fixtures.mjs';
import { Harness, Keys, waitFor } from './harness.mjs';
import { DIALOG, dialogButton, gridShowsPage } from './settings_dialog.mjs';

const ROWS = 40;
// A header line, then row i (from 1): a product, its price, a quantity, a note and a code.
const HEADER_LINE = ['商品', '価格', '数量', '備考', 'コード'];
const row = (i) => [i % 10 === 0 ? `50%_off-${i}` : `item-${i}`, String(i * 100), String(i % 5), `note${i}`, `c${i}`];

let harness;
let dir;
let program;
let otherTable;
before(async () => {
  harness = await Harness.start();
  dir = await fixtureDir();
  const goods = path.join(dir, 'goods.csv');
  const lines = [HEADER_LINE, ...Array.from({ length: ROWS }, (_, k) => row(k + 1))];
  await writeFile(goods, lines.map((l) => l.join(',')).join('\n') + '\n');
  const other = await writeCsv(dir, 'other.csv', 3);
  ({ program } = await harness.openAndSettle([goods, other]));
  const tabs = (await program.screen()).tabs;
  assert.equal(tabs[0].active, true);
  otherTable = (await program.screen()).tabTables[1];
});
after(async () => {
  await program?.end();
  await harness?.stop();
  await removeFixtureDir(dir);
});

const TITLE = '高度な設定';
const OPEN = 'button[aria-label="高度な機能を使用する"]';
const names = (s) => s.view.headers.map((h) => h.name);

/** What the table settings dialog holds. */
function tableDialog() {
  return program.execute(() => {
    const dialog = document.querySelector('.modal.show');
    if (!dialog) return null;
    return {
      table: dialog.querySelector('#table-settings-name').value,
      count: dialog.querySelector('[data-testid=shown-count]').textContent,
      columns: [...dialog.querySelectorAll('[data-testid=column-row]')].map((r) => {
        const [check, name, origin] = r.querySelectorAll('input');
        return { shown: check.checked, name: name.value, nameEnabled: !name.disabled, origin: origin.value };
      }),
    };
  });
}
const waitForDialog = (until, what) => waitFor(tableDialog, { until: (d) => d !== null && until(d), what });

async function openTableSettings() {
  await program.clickAndWait(OPEN, (s) => s.dialogs.includes(TITLE), { what: 'the table settings' });
  return tableDialog();
}

async function applyTable(effect, what) {
  const before = await program.waitForSettled();
  await program.click(dialogButton('適用'));
  return program.waitForScreen(
    (s) => s.dialogs.length === 0 && s.settled && s.view.pageKey > before.view.pageKey && gridShowsPage(s) && effect(s),
    what,
  );
}

async function retype(xpath, text) {
  const field = await program.find({ xpath: `${DIALOG}${xpath}` });
  await field.type(Keys.CONTROL, 'a', Keys.NULL);
  await field.type(Keys.BACKSPACE);
  if (text !== '') await field.type(text);
}

describe('table settings', () => {
  it('hides two of five columns: 3 / 5 列表示中, their names disabled, the grid shows three', async () => {
    const fresh = await openTableSettings();
    assert.equal(fresh.count, '5 / 5 列表示中');
    assert.deepEqual(fresh.columns.map((c) => [c.name, c.origin]), [
      ['A', 'col_1'],
      ['B', 'col_2'],
      ['C', 'col_3'],
      ['D', 'col_4'],
      ['E', 'col_5'],
    ]);
    for (const origin of ['col_4', 'col_5']) await program.click(`.modal.show input[aria-label="${origin}を表示"]`);
    const ticked = await waitForDialog((d) => d.count === '3 / 5 列表示中', 'two columns unticked');
    assert.deepEqual(ticked.columns.map((c) => c.nameEnabled), [true, true, true, false, false]);
    const s = await applyTable((sc) => sc.view.headers.length === 3, 'a grid of three columns');
    assert.deepEqual(names(s), ['A', 'B', 'C']);
    assert.deepEqual(s.firstRows[0], HEADER_LINE.slice(0, 3));
  });

  it('makes the first row the header row: every column named after it, the row no longer among the rows', async () => {
    const open = await openTableSettings();
    assert.equal(open.count, '3 / 5 列表示中');
    await program.click(dialogButton('ヘッダー行をカラム名に設定'));
    const named = await waitForDialog((d) => d.columns[0].name === '商品', 'the names from the first row');
    // Hidden columns are named too: the names come from the sheet's first row, not from the grid.
    assert.deepEqual(named.columns.map((c) => c.name), HEADER_LINE);
    const s = await applyTable((sc) => sc.view.headers[0].name === '商品' && sc.view.total === ROWS, 'the new headers');
    assert.deepEqual(names(s), ['商品', '価格', '数量']);
    assert.deepEqual(s.firstRows[0], row(1).slice(0, 3));
    assert.deepEqual(s.view.rowNumbers.slice(0, 2), [1, 2]);
    assert.equal(s.total, `全 ${ROWS} 件`);
  });

  it('turns the header row back into the first data row in the same dialog, and makes it the header again', async () => {
    await openTableSettings();
    await program.click(dialogButton('ヘッダー行をデータに戻す'));
    const lettered = await waitForDialog((d) => d.columns[0].name === 'A', 'the letters back');
    assert.deepEqual(lettered.columns.map((c) => c.name), ['A', 'B', 'C', 'D', 'E']);
    let s = await applyTable((sc) => sc.view.total === ROWS + 1, 'the header row a data row again');
    assert.deepEqual(names(s), ['A', 'B', 'C']);
    assert.deepEqual(s.firstRows[0], HEADER_LINE.slice(0, 3));
    await openTableSettings();
    await program.click(dialogButton('ヘッダー行をカラム名に設定'));
    await waitForDialog((d) => d.columns[0].name === '商品', 'the names from the first row');
    s = await applyTable((sc) => sc.view.total === ROWS && sc.view.headers[0].name === '商品', 'the header row again');
    assert.deepEqual(s.firstRows[0], row(1).slice(0, 3));
  });

  it('"キャンセル" leaves headers and columns as they were; the next opening shows the current state', async () => {
    const before = await program.waitForSettled();
    await openTableSettings();
    // (WebDriver types ASCII only.)
    await retype("//input[@aria-label='col_1の表示名']", 'Name');
    await program.click('.modal.show input[aria-label="col_2を表示"]');
    await waitForDialog((d) => d.columns[0].name === 'Name' && d.count === '2 / 5 列表示中', 'the changes typed');
    await program.click(dialogButton('キャンセル'));
    const after = await program.waitForScreen((s) => s.dialogs.length === 0 && s.settled, 'the dialog closed');
    assert.deepEqual(names(after), names(before));
    const again = await openTableSettings();
    assert.equal(again.count, '3 / 5 列表示中');
    assert.deepEqual(again.columns.map((c) => c.name), HEADER_LINE);
    await program.click(dialogButton('キャンセル'));
    await program.waitForScreen((s) => s.dialogs.length === 0, 'the dialog closed');
  });

  it('a name the database refuses leaves the sheet on its real name and says why', async () => {
    const before = await program.waitForSettled();
    const table = before.tabTables[0];
    await openTableSettings();
    await retype("//input[@id='table-settings-name']", otherTable);
    await waitForDialog((d) => d.table === otherTable, 'the name typed');
    const s = await applyTable((sc) => sc.view.notice !== null, 'the rename refused');
    assert.match(s.view.notice, /^テーブル名を変更できませんでした: .*already another table/);
    assert.deepEqual(s.tabTables, [table, otherTable]);
    // The sheet keeps working under its real name.
    const reloaded = await program.clickAndWait(
      'button[aria-label="再度データを取得する"]',
      (sc) => sc.view.pageKey > s.view.pageKey && sc.view.pageRows === ROWS,
      { what: 'a reload after the refused rename' },
    );
    assert.deepEqual(names(reloaded), ['商品', '価格', '数量']);
    // An empty name is not sent at all: "適用" stays off and the field says why.
    await openTableSettings();
    await retype("//input[@id='table-settings-name']", '');
    const problem = await waitFor(
      () => program.execute(() => document.querySelector('.modal.show .invalid-feedback')?.textContent ?? null),
      { what: 'the empty-name message' },
    );
    assert.equal(problem, 'テーブル名を入力してください');
    const applyEnabled = await (await program.find(dialogButton('適用'))).isEnabled();
    assert.equal(applyEnabled, false);
    await program.click(dialogButton('キャンセル'));
    await program.waitForScreen((sc) => sc.dialogs.length === 0, 'the dialog closed');
  });

  it('renames the table: the tab, later pages and the core go by the new name', async () => {
    const before = await program.waitForSettled();
    const oldTable = before.tabTables[0];
    await openTableSettings();
    await retype("//input[@id='table-settings-name']", 'Sales 2024');
    await waitForDialog((d) => d.table === 'Sales 2024', 'the name typed');
    await program.click(dialogButton('適用'));
    const s = await program.waitForScreen(
      (sc) => sc.tabTables[0] === 'Sales 2024' && sc.tabs[0].active && sc.settled && sc.view.pageRows === ROWS && gridShowsPage(sc),
      'the sheet under its new name',
    );
    assert.equal(s.view.notice, null);
    // The display names and hidden columns chosen before go with the sheet under its new name.
    assert.deepEqual(names(s), ['商品', '価格', '数量']);
    const next = await program.clickAndWait(
      'button[aria-label="再度データを取得する"]',
      (sc) => sc.view.pageKey > s.view.pageKey && gridShowsPage(sc),
      { what: 'a page under the new name' },
    );
    assert.deepEqual(next.firstRows[0].slice(0, 3), row(1).slice(0, 3));
    const count = await program.pageFetch('/ipc/invoke_query_console', JSON.stringify({ query: 'SELECT COUNT(*) FROM "Sales 2024"' }));
    assert.equal(count.status, 200, count.body);
    const old = await program.pageFetch('/ipc/invoke_info', JSON.stringify({ table: oldTable }));
    assert.notEqual(old.status, 200);
  });

  it('display names and hidden columns survive a switch to another sheet and back', async () => {
    const before = await program.waitForSettled();
    const [mine, other] = before.tabTables;
    await program.clickAndWait(`[role=tab][data-table="${other}"]`, (sc) => sc.tabs[1].active && sc.settled, {
      what: 'the other sheet shown',
    });
    const back = await program.clickAndWait(
      `[role=tab][data-table="${mine}"]`,
      (sc) => sc.tabs[0].active && sc.settled && gridShowsPage(sc) && sc.view.pageRows === ROWS,
      { what: 'the renamed sheet shown again' },
    );
    assert.deepEqual(names(back), ['商品', '価格', '数量']);
  });
});

describe('search', () => {
  const FIELD = 'input[aria-label="シート内を検索 (Ctrl+F)"]';

  it('Ctrl+F goes to the field; the rows where a shown column holds the text (% and _ literal) are counted; Escape clears', async () => {
    const before = await program.waitForSettled();
    await program.pressKeys(Keys.CONTROL, 'f');
    await program.waitForScreen((s) => s.focused === 'シート内を検索 (Ctrl+F)', 'the search field focused');
    await (await program.find(FIELD)).type('50%_');
    // "50%_" taken literally: only the "50%_off-" products, not every row with a 5 and a 0 in it.
    const hits = Array.from({ length: ROWS }, (_, k) => k + 1).filter((i) => row(i)[0].includes('50%_'));
    const found = await program.waitForScreen(
      (s) => s.settled && s.view.search === '50%_' && s.view.pageKey > before.view.pageKey,
      'the search applied',
    );
    assert.equal(found.view.matched, hits.length);
    assert.equal(found.view.matchedText, `該当 ${hits.length} 件`);
    assert.deepEqual(found.view.rowNumbers, hits);
    // Any shown column: "300" stands in the prices; ASCII case does not count.
    const field = await program.find(FIELD);
    const searchFor = async (text) => {
      await field.type(Keys.CONTROL, 'a', Keys.NULL);
      await field.type(text, Keys.ENTER);
      return program.waitForScreen((s) => s.settled && s.view.search === text, `the search for ${text}`);
    };
    const rowsWhere = (test) => Array.from({ length: ROWS }, (_, k) => k + 1).filter((i) => test(row(i)));
    assert.equal((await searchFor('300')).view.matched, rowsWhere((r) => r[1].includes('300')).length);
    assert.equal((await searchFor('ITEM-3')).view.matched, rowsWhere((r) => r[0].startsWith('item-3')).length);
    // The notes are hidden (table settings above), so they are not searched.
    assert.equal((await searchFor('note1')).view.matched, 0);
    await (await program.find(FIELD)).type(Keys.ESCAPE);
    const cleared = await program.waitForScreen((s) => s.settled && s.view.search === '' && s.view.pageRows === ROWS, 'the search cleared');
    assert.equal(cleared.view.matchedText, null);
    assert.equal(cleared.view.matched, ROWS);
  });
});
