// End-to-end tests of the status bar in the real program (WebKitWebDriver under Xvfb): the average, count
// and sum of selected cells; the storage switch, which cannot be used while a sheet loads; switching the
// database into a file chosen in the real save dialog (the file then holds the sheet) and back into memory;
// cancelling at each step; a switch the core refuses, which says why and keeps the mode.

import assert from 'node:assert/strict';
import { access, mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { dropFiles, fixtureDir, removeFixtureDir, writeCsv } from './fixtures.mjs';
import { selectColumnCells } from './grid_actions.mjs';
import { Harness, requireTools, runTool, waitFor, xdotool } from './harness.mjs';

let harness;
let dir;
before(async () => {
  await requireTools('xdotool', 'sqlite3');
  harness = await Harness.start();
  dir = await fixtureDir();
});
after(async () => {
  await harness?.stop();
  await removeFixtureDir(dir);
});

const SWITCH = '#custom-toggle-switch';
const modalButton = (text) => ({ xpath: `//div[contains(@class,'modal') and contains(@class,'show')]//button[normalize-space(.)='${text}']` });
const MODE_DIALOG = '動作モード切り替え';
const stats = (s) => [s.statusBar.average, s.statusBar.count, s.statusBar.sum];

// Column A of the statistics sheet, one case after the other; column B keeps the rows with an empty A.
const CELLS = ['10', '20', 'abc', '1.5', '2', '1000000', '234567', '', '', '', 'x', 'y', '0x10', ' 5 '];

async function statisticsSheet() {
  const file = path.join(dir, 'stats.csv');
  await writeFile(file, CELLS.map((c) => `"${c}",k`).join('\n') + '\n');
  return file;
}

/** The open mode dialog's current and target mode names. */
const modeCards = (program) =>
  program.execute(() =>
    ['current-mode', 'target-mode'].map((id) => document.querySelector(`[data-testid=${id}] .card-body .fw-semibold`)?.textContent),
  );

/** The visible save dialog's window id, or undefined while there is none. */
const saveDialog = async () =>
  (await xdotool(harness.display, 'search', '--onlyvisible', '--name', '^名前を付けて保存$').catch(() => '')).split('\n').find(Boolean);

async function openModeDialog(program, current) {
  const s = await program.clickAndWait(SWITCH, (s) => s.dialogs.includes(MODE_DIALOG), { what: 'the mode dialog' });
  assert.equal(s.statusBar.on, current === 'ファイルベース', 'the switch itself did not move');
  assert.deepEqual(await modeCards(program), current === 'ファイルベース' ? ['ファイルベース', 'インメモリー'] : ['インメモリー', 'ファイルベース']);
}

const sqlite = (file, sql) => runTool('sqlite3', [file, sql]);

describe('the status bar in the real program', () => {
  it('shows average, count and sum of the selected cells as the cases of a spreadsheet read them', async () => {
    const { program, screen } = await harness.openAndSettle([await statisticsSheet()]);
    try {
      assert.deepEqual(stats(screen), [null, null, null], 'nothing selected, nothing shown');
            const cases = [
        [0, 2, ['平均: 10', '個数: 3', '合計: 30']],
        [3, 4, ['平均: 1.75', '個数: 2', '合計: 3.50']],
        [5, 6, ['平均: 617283.50', '個数: 2', '合計: 1,234,567']],
        [7, 9, ['平均: 0', '個数: 3', '合計: 0']],
        [10, 11, [null, '個数: 2', null]],
        [12, 13, ['平均: 10.50', '個数: 2', '合計: 21']],
      ];
      for (const [first, last, expected] of cases) {
        await selectColumnCells(program, 0, first, last);
        const s = await program.waitForScreen(
          (s) => JSON.stringify(stats(s)) === JSON.stringify(expected),
          `the statistics of ${JSON.stringify(CELLS.slice(first, last + 1))}: ${JSON.stringify(expected)}`,
        );
        assert.deepEqual(stats(s), expected);
      }
    } finally {
      await program.end();
    }
  });

  it('the storage switch cannot be used while a sheet loads, and can once every sheet is loaded', async () => {
    const small = await writeCsv(dir, 'small.csv', 5);
    const big = await writeCsv(dir, 'big.csv', 300000, 3);
    const { program, screen } = await harness.openAndSettle([small]);
    try {
      assert.equal(screen.statusBar.disabled, false);
      await dropFiles(program, [big]);
      await program.waitForScreen(
        (s) => s.tabs.some((t) => t.status === 'loading') && s.statusBar.disabled === true,
        'the switch disabled while big.csv loads',
      );
      await program.waitForScreen(
        (s) => s.tabs.length === 2 && s.tabs.every((t) => t.status === 'loaded') && s.statusBar.disabled === false,
        'the switch usable again once big.csv is loaded',
        60000,
      );
    } finally {
      await program.end();
    }
  });

  it('moves the database into a file picked in the save dialog and back; cancelling changes nothing; a refused switch says why', async () => {
    // A Documents folder of the test's own (GLib reads it from user-dirs.dirs), where the save dialog opens.
    const documents = path.join(dir, 'documents');
    const config = path.join(dir, 'config');
    await mkdir(documents, { recursive: true });
    await mkdir(config, { recursive: true });
    await writeFile(path.join(config, 'user-dirs.dirs'), `XDG_DOCUMENTS_DIR="${documents}"\n`);
    const { program, screen } = await harness.openAndSettle([await statisticsSheet()], { env: { XDG_CONFIG_HOME: config } });
    const file = path.join(documents, 'workspace.sqlite');
    try {
      assert.deepEqual([screen.statusBar.label, screen.statusBar.on, screen.statusBar.fileBase], ['インメモリー', false, false]);

      // キャンセル in the mode dialog.
      await openModeDialog(program, 'インメモリー');
      let s = await program.clickAndWait(modalButton('キャンセル'), (s) => s.dialogs.length === 0, { what: 'the mode dialog closed' });
      assert.deepEqual([s.statusBar.label, s.statusBar.on], ['インメモリー', false]);

      // Cancelling the save dialog: the overlay goes, the mode stays.
      await openModeDialog(program, 'インメモリー');
      await program.clickAndWait(modalButton('ファイルベースに切り替え'), (s) => s.dialogs.length === 0 && s.statusBar.switching, {
        what: 'the switch on its way',
      });
      let dialog;
      for (let tries = 1; ; tries++) {
        dialog = await waitFor(saveDialog, { what: 'the save dialog' });
        await xdotool(harness.display, 'windowfocus', '--sync', dialog);
        await xdotool(harness.display, 'key', 'Escape');
        const closed = await waitFor(async () => (await saveDialog()) === undefined, { what: 'the save dialog to close', timeoutMs: 3000 })
          .then(() => true)
          .catch((error) => {
            if (tries === 5) throw error;
            return false;
          });
        if (closed) break;
      }
      s = await program.waitForScreen((s) => !s.statusBar.switching && !s.overlay, 'the overlay gone after the cancelled dialog');
      assert.deepEqual([s.statusBar.label, s.statusBar.on, s.statusBar.fileBase], ['インメモリー', false, false]);

      // A name typed into the save dialog, which opens in the Documents folder: the database moves there.
      await openModeDialog(program, 'インメモリー');
      await program.clickAndWait(modalButton('ファイルベースに切り替え'), (s) => s.dialogs.length === 0 && s.statusBar.switching, {
        what: 'the switch on its way',
      });
      // The dialog may take keys only a moment after it shows: while it stays open, the name is typed again.
      for (let tries = 1; ; tries++) {
        dialog = await waitFor(saveDialog, { what: 'the save dialog' });
        await xdotool(harness.display, 'windowfocus', '--sync', dialog);
        await xdotool(harness.display, 'key', 'ctrl+a');
        await xdotool(harness.display, 'type', path.basename(file));
        await xdotool(harness.display, 'key', 'Return');
        const closed = await waitFor(async () => (await saveDialog()) === undefined, { what: 'the save dialog to close', timeoutMs: 3000 })
          .then(() => true)
          .catch((error) => {
            if (tries === 5) throw error;
            return false;
          });
        if (closed) break;
      }
      s = await program.waitForScreen((s) => s.statusBar.fileBase && !s.statusBar.switching, 'the file-based mode', 30000);
      assert.deepEqual([s.statusBar.label, s.statusBar.on], ['ファイルベース', true]);
      const tables = (await sqlite(file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'")).split('\n').filter(Boolean);
      assert.equal(tables.length, 1, tables.join(','));
      assert.equal((await sqlite(file, `SELECT group_concat(col_1, '|') FROM (SELECT col_1 FROM "${tables[0]}" ORDER BY ordinal, id)`)).replace(/\n$/, ''), CELLS.join('|'));

      // Back to memory: no dialog; the file keeps the sheet as it was.
      await openModeDialog(program, 'ファイルベース');
      s = await program.clickAndWait(modalButton('インメモリーに切り替え'), (s) => s.dialogs.length === 0 && !s.statusBar.fileBase && !s.statusBar.switching, {
        what: 'the in-memory mode',
      });
      assert.deepEqual([s.statusBar.label, s.statusBar.on], ['インメモリー', false]);
      assert.equal((await sqlite(file, `SELECT count(*) FROM "${tables[0]}"`)).trim(), String(CELLS.length));
      s = await program.clickAndWait('button[aria-label="再度データを取得する"]', (s) => s.view.pageKey > screen.view.pageKey && s.settled, {
        what: 'the sheet read again from memory',
      });
      assert.equal(s.view.total, CELLS.length);

      // A switch the core refuses (a folder that does not exist): a notice says why, the mode stays.
      const nowhere = path.join(dir, 'no-such-folder', 'x.sqlite');
      await program.execute((answer) => {
        const realFetch = window.fetch.bind(window);
        window.fetch = async (url, init) =>
          url === '/shell/save_dialog' ? new Response(JSON.stringify(answer), { status: 200 }) : realFetch(url, init);
      }, [nowhere]);
      await openModeDialog(program, 'インメモリー');
      s = await program.clickAndWait(
        modalButton('ファイルベースに切り替え'),
        (s) => s.toasts.some((t) => t.status === 'failed') && !s.statusBar.switching,
        { what: 'the failure notice' },
      );
      const notice = s.toasts.find((t) => t.status === 'failed');
      assert.match(notice.text, /^動作モードの切り替えに失敗しました.+/);
      assert.deepEqual([s.statusBar.label, s.statusBar.on, s.statusBar.fileBase], ['インメモリー', false, false]);
      await assert.rejects(access(nowhere));
    } finally {
      await program.end();
    }
  });
});
