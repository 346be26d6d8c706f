// The Windows program under Wine, driven from Debian's Chromium in the browser mode (the WebView2 window
// cannot run here): a Shift_JIS file in folders with Japanese names is opened through the page's open dialog,
// paged, sorted, edited and committed, exported in Shift_JIS (the bytes read back exactly), and the database
// moves into a file with a Japanese name. Without a WebView2 runtime the window mode explains what to install
// and offers the browser mode; the answer is given through SHEETLARK_RUNTIME_PROMPT.
//
// Run by scripts/test_windows.sh (a Wine prefix, SHEETLARK_BINARY=tests/e2e/wine/sheetlark.sh and
// SHEETLARK_WINDOWS_EXE set); not part of the Linux end-to-end run.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { choose as chooseExport, openDialog as openExportDialog } from '../export_flow.mjs';
import { answerOpenDialog, answerSaveDialog } from '../file_dialogs.mjs';
import { fixtureDir, removeFixtureDir } from '../fixtures.mjs';
import { COMMIT, button, typeInto } from '../grid_actions.mjs';
import { Harness, binary, requireTools, runTool, stop, waitFor } from '../harness.mjs';
import { startServer } from '../served_program.mjs';
import { apply, choose, gridShowsPage, openColumnSettings } from '../settings_dialog.mjs';

const { createMultibyteEncoder } = await import('@exodus/bytes/multi-byte.js');
const shiftJis = createMultibyteEncoder('shift_jis', { mode: 'fatal' });

const ROWS = 2500;
// Row i (from 1): A "商品i", B a number, each of 1..2500 once, in another order.
const b = (i) => ((i * 37) % ROWS) + 1;
const row = (i) => [`商品${i}`, String(b(i))];
const csv = (rows) => Buffer.from(shiftJis(rows.map((r) => r.join(',')).join('\n') + '\n'));

/** The path Wine's Windows programs see for a Linux path (drive Z: is the root). */
const windowsPath = (linuxPath) => 'Z:' + linuxPath.replaceAll('/', '\\');
const textButton = (text) => ({ xpath: `//button[normalize-space(.)='${text}']` });

let harness;
let dir;
let folder;
let file;
let program;

before(async () => {
  await requireTools('sqlite3', 'wine');
  harness = await Harness.start({ mode: 'browser' });
  dir = await fixtureDir();
  folder = path.join(dir, '売上データ', '２０２４年度 集計');
  await mkdir(folder, { recursive: true });
  file = path.join(folder, '顧客一覧.csv');
  await writeFile(file, csv(Array.from({ length: ROWS }, (_, k) => row(k + 1))));
});
after(async () => {
  await program?.end();
  await harness?.stop();
  await removeFixtureDir(dir);
});

describe('the Windows program under Wine, in the browser mode', () => {
  let edited;

  it('opens a Shift_JIS file in Japanese-named folders, pages, sorts, edits and commits', async () => {
    program = await harness.open();
    await program.waitForScreen((s) => s.welcome && s.settled, 'the welcome screen', 60000);
    await program.click(textButton('ファイルを開く'));
    await answerOpenDialog(harness, program, windowsPath(file));
    let s = await program.waitForScreen(
      (s) => s.tabs.length === 1 && s.tabs[0].status === 'loaded' && s.settled && s.view?.total === ROWS && gridShowsPage(s),
      'the chosen file loaded and its first page drawn',
      120000,
    );
    assert.equal(s.tabs[0].name, '顧客一覧.csv');
    assert.deepEqual(s.firstRows[0], row(1));

    await program.clickAndWait(button('次のページを表示する'), (s) => s.view.pageOffset === 1000 && s.settled && s.firstCell === '商品1001', {
      what: 'the second page on screen',
      timeoutMs: 30000,
    });

    await openColumnSettings(program, 1);
    await choose(program, "@id='column-sort-order'", '降順 (大→小)', (dl) => dl.badge === '降順', 'the descending order');
    await choose(program, "@id='column-sort-type'", '数値', (dl) => dl.type === 'real', 'the number sort type');
    s = await apply(program, (s) => s.view.headers[1].sort === 'desc', 'column B sorted down by number');
    const top = ROWS - s.view.pageOffset;
    assert.deepEqual(s.firstRows.slice(0, 2).map((r) => r[1]), [String(top), String(top - 1)]);

    // The first row on screen holds the largest B of this page.
    edited = Array.from({ length: ROWS }, (_, k) => k + 1).find((i) => b(i) === top);
    await typeInto(program, 0, 0, 'edited');
    await program.clickAndWait(COMMIT, (s) => s.settled && s.view.pendingCount === 0 && s.firstRows[0][0] === 'edited', {
      what: 'the commit and the page after it',
      timeoutMs: 60000,
    });
  });

  it('exports the sheet in Shift_JIS to a Japanese-named file: the bytes are the file with the edit', async () => {
    const out = path.join(folder, '顧客一覧_出力.csv');
    await openExportDialog(program);
    await chooseExport(program, { encoding: 'Shift-JIS', lineEnding: '\\n', quoteAll: false, escapeNewline: false, all: true });
    await program.click({ xpath: "//div[contains(@class,'export-dialog')]//button[normalize-space(.)='エクスポート']" });
    await answerSaveDialog(harness, program, windowsPath(out));
    await program.waitForScreen(
      (s) => s.toasts.some((t) => t.status === 'exported') && !s.toasts.some((t) => t.status === 'exporting'),
      'the export at its end',
      60000,
    );
    const expected = Array.from({ length: ROWS }, (_, k) => (k + 1 === edited ? ['edited', String(b(edited))] : row(k + 1)));
    const written = await readFile(out);
    assert.ok(written.equals(csv(expected)), `the written file differs: ${written.subarray(0, 60).toString('hex')}`);
  });

  it('moves the database into a Japanese-named file', async () => {
    const database = path.join(folder, '作業用 シート.sqlite');
    await program.clickAndWait('#custom-toggle-switch', (s) => s.dialogs.includes('動作モード切り替え'), { what: 'the mode dialog' });
    await program.click(textButton('ファイルベースに切り替え'));
    await answerSaveDialog(harness, program, windowsPath(database));
    const s = await program.waitForScreen((s) => s.statusBar?.fileBase && !s.statusBar.switching, 'the file-based mode', 120000);
    assert.equal(s.statusBar.label, 'ファイルベース');
    const tables = await runTool('sqlite3', [database, "SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'T*'"]);
    const count = await runTool('sqlite3', [database, `SELECT count(*), sum(col_1 = 'edited') FROM "${tables.trim()}"`]);
    assert.equal(count.trim(), `${ROWS}|1`);
  });
});

describe('the command line of the Windows program', () => {
  it('hands Japanese file names to the UI intact', async () => {
    const { server, address } = await startServer([windowsPath(file)], { dir });
    try {
      const landing = await fetch(address, { redirect: 'manual' });
      const cookie = landing.headers.get('set-cookie').split(';')[0];
      const url = new URL('/ipc/invoke_init', address);
      const answer = await fetch(url, { method: 'POST', headers: { cookie, origin: url.origin }, body: '{}' });
      assert.equal(answer.status, 200, await answer.clone().text());
      assert.deepEqual(await answer.json(), [windowsPath(file)]);
    } finally {
      await stop(server);
    }
  });
});

/** Runs the program in the window mode with the prompt's answer preset; resolves with its output so far. */
function startWindowMode(answer) {
  const child = spawn(binary, [], {
    env: { ...process.env, SHEETLARK_RUNTIME_PROMPT: answer },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  let err = '';
  child.stdout.on('data', (chunk) => (out += chunk));
  child.stderr.on('data', (chunk) => (err += chunk));
  return { child, output: () => ({ out, err }) };
}

describe('the window mode without a WebView2 runtime', () => {
  it('says what to install and ends cleanly when the browser mode is declined', async () => {
    const { child, output } = startWindowMode('no');
    const status = await waitFor(() => child.exitCode ?? undefined, {
      what: 'the program to end after the answer "no"',
      timeoutMs: 60000,
    }).catch(async (error) => {
      await stop(child);
      throw new Error(`${error.message}\n${JSON.stringify(output())}`);
    });
    const { out } = output();
    assert.equal(status, 0, JSON.stringify(output()));
    assert.match(out, /Microsoft Edge WebView2 ランタイムが必要です/);
    assert.match(out, /Evergreen WebView2 ランタイム/);
    assert.match(out, /既定のブラウザーで Sheetlark を開きますか/);
    assert.match(out, /SHEETLARK_RUNTIME_PROMPT=no/);
  });

  it('starts the browser mode when it is accepted', async () => {
    const { child, output } = startWindowMode('yes');
    try {
      const address = await waitFor(
        () => {
          if (child.exitCode !== null) throw new Error(`the program ended with ${child.exitCode}: ${JSON.stringify(output())}`);
          return output().out.match(/^(http:\/\/\S+\?token=[0-9a-f]+)\r?$/m)?.[1];
        },
        { what: 'the address of the browser mode', timeoutMs: 60000 },
      );
      // The landing sets the session's cookie; with it the UI is served.
      const landing = await fetch(address, { redirect: 'manual' });
      assert.equal(landing.status, 303);
      const cookie = landing.headers.get('set-cookie').split(';')[0];
      const page = await fetch(new URL('/', address), { headers: { cookie } });
      assert.equal(page.status, 200);
      assert.match(await page.text(), /<html/i);
    } finally {
      await stop(child);
    }
  });
});
