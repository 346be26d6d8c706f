// The main ways through the program, written once for both modes: in its own window (the default) and, with
// SHEETLARK_E2E_MODE=browser, as `sheetlark --serve` in Chromium. A file opened through the open dialog is
// paged, sorted and filtered; a cell is edited and committed, and the query console, in its own window or
// tab, sees the commit; the sheet is exported to a file picked in the save dialog (in the browser the notice
// then offers it for download, and the download is the file); the database moves into a file picked in the
// save dialog. The dialogs are the only services that differ: file_dialogs.mjs answers them in each mode.
//
// One program runs the steps in order; each starts from what the one before left.

import assert from 'node:assert/strict';
import { readFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { answerOpenDialog, answerSaveDialog } from './file_dialogs.mjs';
import { fixtureDir, removeFixtureDir } from './fixtures.mjs';
import { Harness, Keys, requireTools, runTool, waitFor } from './harness.mjs';
import { apply, choose, dialogButton, openColumnSettings, typeInto as typeIntoDialog } from './settings_dialog.mjs';

const ROWS = 2500;
// Row i (from 1): A "apple-i" on even rows, "pear-i" on odd; B a number, each of 1..2500 once, in another order.
const b = (i) => ((i * 37) % ROWS) + 1;
const row = (i) => [i % 2 === 0 ? `apple-${i}` : `pear-${i}`, String(b(i))];

const button = (name) => `button[aria-label="${name}"]`;
const textButton = (text) => ({ xpath: `//button[normalize-space(.)='${text}']` });
const COMMIT = button('修正を SQLite に反映する');
const SWITCH = '#custom-toggle-switch';

// The grid's geometry as the program sets it: 100 px row headers, 150 px columns, a 30 px header row, 25 px rows.
const cellPoint = async (program, col, row) => {
  const canvas = await waitFor(() => program.rectOf('.sheet-grid canvas[data-testid=data-grid-canvas]'), {
    until: (r) => r !== null && r.width > 0,
    what: "the grid's canvas",
  });
  return [canvas.x + 100 + 150 * col + 75, canvas.y + 30 + 25 * row + 12];
};

let harness;
let dir;
let file;
let program;
let table;

before(async () => {
  await requireTools('sqlite3');
  harness = await Harness.start();
  dir = await fixtureDir();
  file = path.join(dir, 'flows.csv');
  await writeFile(file, Array.from({ length: ROWS }, (_, k) => row(k + 1).join(',')).join('\n') + '\n');
});
after(async () => {
  await program?.end();
  await harness?.stop();
  await removeFixtureDir(dir);
});

describe(`the main flows (${process.env.SHEETLARK_E2E_MODE ?? 'window'})`, () => {
  it('opens a file through the open dialog, then pages, sorts and filters it', async () => {
    program = await harness.open();
    await program.waitForScreen((s) => s.welcome && s.settled, 'the welcome screen');
    await program.click(textButton('ファイルを開く'));
    await answerOpenDialog(harness, program, file);
    let s = await program.waitForScreen(
      (s) => s.tabs.length === 1 && s.tabs[0].status === 'loaded' && s.settled && s.view?.total === ROWS,
      'the chosen file loaded',
      60000,
    );
    assert.equal(s.tabs[0].name, 'flows.csv');
    table = s.tabTables[0];

    await program.clickAndWait(button('次のページを表示する'), (s) => s.view.pageOffset === 1000 && s.settled && s.firstCell === 'pear-1001', {
      what: 'the second page on screen',
    });

    await openColumnSettings(program, 1);
    await choose(program, "@id='column-sort-order'", '降順 (大→小)', (dl) => dl.badge === '降順', 'the descending order');
    await choose(program, "@id='column-sort-type'", '数値', (dl) => dl.type === 'real', 'the number sort type');
    s = await apply(program, (s) => s.view.headers[1].sort === 'desc', 'column B sorted down by number');
    // The page stays where it was: its rows are those ranked after the first page.
    const top = ROWS - s.view.pageOffset;
    assert.deepEqual(s.firstRows.slice(0, 2).map((r) => r[1]), [String(top), String(top - 1)]);

    await openColumnSettings(program, 0);
    await program.click(dialogButton('最初の条件を追加'));
    await choose(program, "@aria-label='条件 1の演算子'", '含む', (dl) => dl.conditions[0]?.operator === 'LIKE', '含む');
    await typeIntoDialog(program, "//input[@aria-label='条件 1の値']", 'APPLE');
    s = await apply(program, (s) => s.view.matched === ROWS / 2, 'the rows containing "apple"');
    assert.ok(s.firstRows.every((r) => r[0].startsWith('apple-')), JSON.stringify(s.firstRows));
  });

  it('edits a cell and commits it; the query console, in a window of its own, sees the commit', async () => {
    // The first row on screen: the largest B among the "apple" rows.
    const before = await program.waitForSettled();
    const id = before.view.rowNumbers[0];
    const [x, y] = await cellPoint(program, 0, 0);
    const editorOpen = () => program.execute(() => document.querySelector('#portal textarea') !== null);
    for (let attempt = 1; !(await editorOpen()); attempt++) {
      await program.pointer([{ move: [x, y] }, { down: true }, { up: true }]);
      await program.waitForScreen((s) => s.selection === '0,0,0,0', 'cell A1 selected');
      await program.pressKeys(Keys.ENTER);
      await waitFor(editorOpen, { until: (open) => open, what: 'the cell editor', timeoutMs: 5000 }).catch((error) => {
        if (attempt === 3) throw error;
      });
    }
    await program.pressKeys(Keys.CONTROL, 'a');
    await program.typeText('edited');
    await program.pressKeys(Keys.ENTER);
    await program.waitForScreen((s) => s.view.pendingCount === 1, 'the edit pending');
    await program.clickAndWait(COMMIT, (s) => s.settled && s.view.pendingCount === 0 && s.view.pageKey > before.view.pageKey, {
      what: 'the commit and the page after it',
      timeoutMs: 30000,
    });

    const main = await program.currentWindow();
    await program.clickAndWait(button('任意のSQLを実行'), () => true, { what: 'the console button' });
    const handles = await waitFor(async () => {
      const list = await program.windowHandles();
      return list.length === 2 ? list : undefined;
    }, { what: 'the console window' });
    await program.switchToWindow(handles.find((h) => h !== main));
    try {
      await program.waitForScreen((s) => s.console !== null && s.console.editor === '', 'the console with its editor');
      const editor = await program.find('.cm-content');
      await editor.click();
      await editor.type(`SELECT col_1 FROM "${table}" WHERE id = ${id}`);
      const s = await program.clickAndWait(
        '[data-testid=run-button]',
        (s) => s.console?.results === 1 && !s.console.running && s.firstRows !== null,
        { what: 'the result of the query', timeoutMs: 30000 },
      );
      assert.equal(s.firstRows[0][0], 'edited');
    } finally {
      await program.switchToWindow(main);
    }
  });

  it('exports the sheet to a file picked in the save dialog', async () => {
    const out = path.join(dir, 'exported.csv');
    await program.clickAndWait(button('CSVファイルをエクスポート'), (s) => s.exportDialog !== null, { what: 'the export dialog' });
    await program.click({ xpath: "//div[contains(@class,'export-dialog')]//button[normalize-space(.)='エクスポート']" });
    await answerSaveDialog(harness, program, out);
    const s = await program.waitForScreen(
      (s) => !s.toasts.some((t) => t.status === 'exporting' || t.status === 'failed'),
      'the export at its end',
      30000,
    );
    const written = await readFile(out);
    const text = written.toString('utf8');
    // Every row of the sheet in its own order, whatever the view shows.
    assert.ok(text.startsWith('\ufeff"pear-1","38"\r\n"apple-2"'), text.slice(0, 40));
    assert.equal(text.split('\r\n').length - 1, ROWS, 'every row of the sheet');
    assert.ok(text.includes('"edited"'));

    if (harness.mode === 'browser') {
      // The file is on the serving machine: the notice offers it for download.
      const notice = s.toasts.find((t) => t.status === 'exported');
      assert.ok(notice?.text.includes(out), JSON.stringify(s.toasts));
      await program.click({ xpath: "//div[@data-status='exported']//a[normalize-space(.)='ダウンロード']" });
      const downloaded = await waitFor(
        async () => {
          const names = await readdir(program.downloads);
          return names.includes('exported.csv') ? readFile(path.join(program.downloads, 'exported.csv')) : undefined;
        },
        { what: 'exported.csv among the downloads', timeoutMs: 20000 },
      );
      assert.ok(downloaded.equals(written), 'the download is the exported file');
    }
  });

  it('moves the database into a file picked in the save dialog', async () => {
    const database = path.join(dir, 'workspace.sqlite');
    await program.clickAndWait(SWITCH, (s) => s.dialogs.includes('動作モード切り替え'), { what: 'the mode dialog' });
    await program.click(textButton('ファイルベースに切り替え'));
    await answerSaveDialog(harness, program, database);
    const s = await program.waitForScreen((s) => s.statusBar?.fileBase && !s.statusBar.switching, 'the file-based mode', 30000);
    assert.equal(s.statusBar.label, 'ファイルベース');
    const count = await runTool('sqlite3', [database, `SELECT count(*), sum(col_1 = 'edited') FROM "${table}"`]);
    assert.equal(count.trim(), `${ROWS}|1`);
  });
});
