// End-to-end tests with a file as Japanese programs write them, in the real program: Shift_JIS, a line of
// column names, dates as 2023/9/8, 2023/09/08 12:34 and 2023年9月8日. The first line is offered as the column
// names without being made so unasked; taken, it leaves the rows (counts, sorts, searches) and is written
// back as the first line, so the file read and written is the same file. Dates in those forms sort as
// dates; a sort or comparison by a form no cell of the column has says so in the column settings.

import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { answerSaveDialogs, exportWith, waitForExports } from './export_flow.mjs';
import { fixtureDir, removeFixtureDir } from './fixtures.mjs';
import { Harness, Keys, waitFor } from './harness.mjs';
import { apply, choose, dialogButton, gridShowsPage, openColumnSettings, waitForColumnDialog } from './settings_dialog.mjs';

// The WHATWG reference encoders come with the UI's dev dependencies (npm ci).
const { createMultibyteEncoder } = await import('@exodus/bytes/multi-byte.js');
const shiftJis = createMultibyteEncoder('shift_jis', { mode: 'fatal' });

const ROWS = 40;
const NAMES = ['受注日', '品名', '数量', '金額'];
// Row i (from 1) is dated day (i * 7) % 40 of September and October 2023, in one of three forms.
const day = (i) => (i * 7) % ROWS;
function dateText(i) {
  const date = new Date(Date.UTC(2023, 8, 1 + day(i)));
  const [m, d] = [date.getUTCMonth() + 1, date.getUTCDate()];
  if (i % 3 === 0) return `2023年${m}月${d}日`;
  if (i % 3 === 1) return `2023/${m}/${d}`;
  return `2023/${String(m).padStart(2, '0')}/${String(d).padStart(2, '0')} 12:34`;
}
const row = (i) => [dateText(i), `商品${i}`, String(i % 9), String(i * 100)];
const lines = [NAMES, ...Array.from({ length: ROWS }, (_, k) => row(k + 1))];
const fileBytes = Buffer.from(shiftJis(lines.map((l) => l.join(',')).join('\n') + '\n'));

let harness;
let dir;
let program;
let source;
before(async () => {
  harness = await Harness.start();
  dir = await fixtureDir();
  source = path.join(dir, 'orders.csv');
  await writeFile(source, fileBytes);
  ({ program } = await harness.openAndSettle([source]));
});
after(async () => {
  await program?.end();
  await harness?.stop();
  await removeFixtureDir(dir);
});

const names = (s) => s.view.headers.map((h) => h.name);
const isNames = (r) => r.join(',') === NAMES.join(',');
const formWarnings = () =>
  program.execute(() => [...document.querySelectorAll('.modal.show [data-testid=form-warning]')].map((e) => e.textContent));

describe('a Shift_JIS file with a line of names and Japanese dates', () => {
  it('offers the first line as the column names and does not make it so unasked', async () => {
    const s = await program.waitForScreen((sc) => sc.view.headerOffer !== null && sc.settled && gridShowsPage(sc), 'the offer');
    assert.match(s.view.headerOffer, /1行目はカラム名のようです/);
    assert.equal(s.view.total, ROWS + 1);
    assert.deepEqual(names(s), ['A', 'B', 'C', 'D']);
    assert.deepEqual(s.firstRows[0], NAMES);
  });

  it('taken, the first line names the columns and leaves the rows', async () => {
    const before = await program.waitForSettled();
    const s = await program.clickAndWait(
      { xpath: "//*[@data-testid='header-offer']//button[normalize-space(.)='カラム名に設定']" },
      (sc) => sc.settled && sc.view.pageKey > before.view.pageKey && sc.view.total === ROWS && sc.view.headerOffer === null && gridShowsPage(sc),
      { what: 'the header row set' },
    );
    assert.deepEqual(names(s), NAMES);
    assert.deepEqual(s.firstRows[0], row(1));
    assert.deepEqual(s.view.rowNumbers.slice(0, 3), [1, 2, 3]);
    assert.equal(s.total, `全 ${ROWS} 件`);
    // Searched, the names are not among the rows.
    const field = await program.find('input[aria-label="シート内を検索 (Ctrl+F)"]');
    await field.type('品名', Keys.ENTER);
    const found = await program.waitForScreen((sc) => sc.settled && sc.view.search === '品名', 'the search for a name');
    assert.equal(found.view.matched, 0);
    await field.type(Keys.ESCAPE);
    await program.waitForScreen((sc) => sc.settled && sc.view.search === '' && sc.view.pageRows === ROWS, 'the search cleared');
  });

  it('sorts the dates in all three forms as dates, either way, without the line of names', async () => {
    const dayOf = (r) => day(Number(r[1].slice('商品'.length)));
    for (const [order, direction] of [['昇順 (小→大)', 1], ['降順 (大→小)', -1]]) {
      await openColumnSettings(program, 0);
      await choose(program, "@id='column-sort-order'", order, (d) => d.order !== 'none', `the order ${order}`);
      await choose(program, "@id='column-sort-type'", '日付', (d) => d.type === 'date', 'the date form');
      const s = await apply(program, (sc) => sc.view.headers[0].sort !== null, `sorted ${order}`);
      const rows = await program.execute(() => {
        const table = document.querySelector('table[role=grid]');
        const count = Number(table.getAttribute('aria-rowcount')) - 1;
        return Array.from({ length: count }, (_, r) => [1, 2].map((c) => document.getElementById(`glide-cell-${c}-${r}`)?.textContent ?? null));
      });
      assert.equal(s.view.pageRows, ROWS);
      const days = rows.filter((r) => r[0] !== null).map(dayOf);
      assert.ok(days.length >= 10, `rows read: ${JSON.stringify(rows)}`);
      assert.deepEqual(days, [...days].sort((a, b) => direction * (a - b)), `${order}: ${days}`);
      assert.ok(!s.firstRows.some(isNames));
    }
  });

  it('says when a column has no cell of the form it is sorted or compared by', async () => {
    await openColumnSettings(program, 1);
    await choose(program, "@id='column-sort-order'", '昇順 (小→大)', (d) => d.order === 'asc', 'ascending');
    await choose(program, "@id='column-sort-type'", '日付', (d) => d.type === 'date', 'the date form');
    let warnings = await waitFor(formWarnings, { until: (w) => w.length === 1, what: 'the warning for dates' });
    assert.match(warnings[0], /この列には日付として読める値がありません/);
    await choose(program, "@id='column-sort-type'", '数値', (d) => d.type === 'real', 'the number form');
    await waitFor(formWarnings, { until: (w) => w.length === 1 && w[0].includes('数値'), what: 'the warning for numbers' });
    await choose(program, "@id='column-sort-type'", 'テキスト', (d) => d.type === 'string', 'text');
    await waitFor(formWarnings, { until: (w) => w.length === 0, what: 'no warning for text' });
    await program.click(dialogButton('最初の条件を追加'));
    await waitForColumnDialog(program, (d) => d.conditions.length === 1, 'a condition');
    await choose(program, "@aria-label='条件 1の演算子'", 'より大きい', (d) => d.conditions[0].operator === '>', 'より大きい');
    warnings = await waitFor(formWarnings, { until: (w) => w.length === 1, what: 'the warning for the comparison' });
    assert.match(warnings[0], /数値として読める値がありません。この条件に合う行はありません/);
    await program.click(dialogButton('キャンセル'));
    await program.waitForScreen((s) => s.dialogs.length === 0, 'the dialog closed');
    // A column of numbers takes both without a word.
    await openColumnSettings(program, 2);
    await choose(program, "@id='column-sort-order'", '昇順 (小→大)', (d) => d.order === 'asc', 'ascending');
    await choose(program, "@id='column-sort-type'", '数値', (d) => d.type === 'real', 'the number form');
    assert.deepEqual(await formWarnings(), []);
    await program.click(dialogButton('キャンセル'));
    await program.waitForScreen((s) => s.dialogs.length === 0, 'the dialog closed');
  });

  it('writes the line of names back first: the file read and written is the same file', async () => {
    await answerSaveDialogs(program);
    const out = path.join(dir, 'orders-out.csv');
    await exportWith(program, { encoding: 'Shift-JIS', quoteAll: false, escapeNewline: false, lineEnding: '\\n', all: true }, out);
    const state = await waitForExports(program, 1);
    assert.deepEqual(state.failures, []);
    const written = await readFile(out);
    assert.ok(written.equals(fileBytes), `the written file differs: ${written.subarray(0, 80).toString('hex')}`);
  });
});

