// What only the browser mode has, in Chromium against `sheetlark --serve`: the first address's secret turning
// into a cookie the page cannot read; files uploaded from the open dialog and dropped on the page, each sheet
// named after its file; a large upload's progress and its cancel; the console in a tab with the console's
// title; and the end on SIGTERM, after which a database file holds every committed row and no upload is left.

import assert from 'node:assert/strict';
import { mkdir, readdir } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import { projectVersion } from '../../scripts/project_version.mjs';
import { answerSaveDialog } from './file_dialogs.mjs';
import { writeCsv } from './fixtures.mjs';
import { harnessForFile, requireTools, runTool, waitFor } from './harness.mjs';

const shared = harnessForFile({ mode: 'browser' });

const button = (name) => `button[aria-label="${name}"]`;
const textButton = (text) => ({ xpath: `//button[normalize-space(.)='${text}']` });

/** A folder of the test's own for the server's temporary files (uploads), to see what is left in it. */
async function temporaryFolder(name) {
  const folder = path.join(shared.dir, name);
  await mkdir(folder);
  return folder;
}

const uploadsIn = async (folder) => (await readdir(folder)).filter((name) => name.startsWith('sheetlark-uploads-'));

describe('the browser mode', () => {
  it('takes the secret from the first address into a cookie the page cannot read, and drops it from the address', async () => {
    const program = await shared.harness.open();
    try {
      const url = await program.request('GET', '/url');
      const { port } = new URL(program.address);
      assert.equal(url, `http://127.0.0.1:${port}/`);
      assert.equal(await program.execute(() => document.cookie), '');
      assert.equal(await program.title(), `Sheetlark v${projectVersion()}`);
      assert.match(program.output().out, /^Sheetlark をブラウザーで開いてください/);
    } finally {
      await program.end();
    }
  });

  it('opens files uploaded from the open dialog and dropped on the page, each named after its file', async () => {
    const tmp = await temporaryFolder('uploads-tmp');
    const local = await writeCsv(shared.dir, 'アップロード 1.csv', 30);
    const program = await shared.harness.open([], { env: { TMPDIR: tmp } });
    try {
      await program.waitForScreen((s) => s.welcome && s.settled, 'the welcome screen');
      await program.click(textButton('ファイルを開く'));
      await program.waitForScreen((s) => s.dialogs.includes('ファイルを開く'), "the page's open dialog");
      // The browser's file input: WebDriver types a path of the browser's machine into it, as a user picks it.
      await (await program.find('[data-testid=upload-input]')).type(local);
      let s = await program.waitForScreen(
        (s) => s.tabs.length === 1 && s.tabs[0].status === 'loaded' && s.settled && s.view?.total === 30,
        'the uploaded file loaded',
        30000,
      );
      assert.equal(s.tabs[0].name, 'アップロード 1.csv');
      assert.equal(s.dialogs.length, 0);
      assert.equal((await uploadsIn(tmp)).length, 1);

      // A drop on the page: the browser hands the page the file's bytes, not a path.
      await program.execute(() => {
        const transfer = new DataTransfer();
        transfer.items.add(new File(['x1,y1\nx2,y2\nx3,y3\n'], 'dropped.csv', { type: 'text/csv' }));
        document.querySelector('.sheet-view').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      });
      s = await program.waitForScreen(
        (s) => s.tabs.length === 2 && s.tabs.every((t) => t.status === 'loaded'),
        'the dropped file loaded in a second tab',
        30000,
      );
      assert.deepEqual(s.tabs.map((t) => t.name), ['アップロード 1.csv', 'dropped.csv']);
    } finally {
      await program.end();
    }
    // The server took its uploads with it.
    assert.deepEqual(await uploadsIn(tmp), []);
  });

  it('shows a large upload on its way and cancels it; nothing of it stays and no sheet opens', async () => {
    const tmp = await temporaryFolder('cancel-tmp');
    const program = await shared.harness.open([], { env: { TMPDIR: tmp } });
    try {
      await program.waitForScreen((s) => s.welcome && s.settled, 'the welcome screen');
      // Slow uploads, so the upload is still on its way when the test looks.
      await program.request('POST', '/chromium/network_conditions', {
        network_conditions: { offline: false, latency: 5, download_throughput: 50e6, upload_throughput: 256 * 1024 },
      });
      await program.execute(() => {
        const transfer = new DataTransfer();
        transfer.items.add(new File(['a,b\n'.repeat(2_500_000)], 'big.csv'));
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      });
      const progress = () =>
        program.execute(() => [...document.querySelectorAll('.upload-toast')].map((t) => [t.dataset.status, Number(t.dataset.percent)]));
      await waitFor(progress, { until: (p) => p.length === 1 && p[0][0] === 'uploading' && p[0][1] > 0, what: 'the upload under way' });
      await program.click({ xpath: "//div[contains(@class,'upload-toast')]//button[normalize-space(.)='キャンセル']" });
      await waitFor(progress, { until: (p) => p.length === 0, what: 'the upload gone from the screen' });
      await waitFor(async () => (await readdir(path.join(tmp, (await uploadsIn(tmp))[0]))).length === 0, {
        what: 'the cancelled upload removed on the serving machine',
      });
      const s = await program.screen();
      assert.equal(s.welcome, true, 'no sheet for a cancelled upload');
    } finally {
      await program.end();
    }
  });

  it('opens the console in a tab with its title', async () => {
    const file = await writeCsv(shared.dir, 'tab.csv', 3);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      const main = await program.currentWindow();
      await program.clickAndWait(button('任意のSQLを実行'), () => true, { what: 'the console button' });
      const handles = await waitFor(async () => {
        const list = await program.windowHandles();
        return list.length === 2 ? list : undefined;
      }, { what: 'the console tab' });
      await program.switchToWindow(handles.find((h) => h !== main));
      await waitFor(() => program.title(), { until: (t) => t === `Sheetlark v${projectVersion()} - SQL Editor`, what: "the console's title" });
      await program.waitForScreen((s) => s.console !== null && s.console.editor === '', 'the console');
    } finally {
      await program.end();
    }
  });

  it('ends on SIGTERM with status 0; a database file keeps every committed row', async () => {
    await requireTools('sqlite3');
    const file = await writeCsv(shared.dir, 'kept.csv', 50);
    const database = path.join(shared.dir, 'kept.sqlite');
    const { program, screen } = await shared.harness.openAndSettle([file]);
    const table = screen.tabTables[0];
    await program.clickAndWait('#custom-toggle-switch', (s) => s.dialogs.includes('動作モード切り替え'), { what: 'the mode dialog' });
    await program.click(textButton('ファイルベースに切り替え'));
    await answerSaveDialog(shared.harness, program, database);
    await program.waitForScreen((s) => s.statusBar?.fileBase && !s.statusBar.switching, 'the file-based mode', 30000);
    const update = await program.pageFetch(
      '/ipc/invoke_update',
      JSON.stringify({ table, list: [`UPDATE "${table}" SET col_1 = 'after the switch' WHERE id = 7`] }),
    );
    assert.equal(update.status, 200, update.body);

    program.server.kill('SIGTERM');
    assert.equal(await program.exitStatus(), 0);
    await program.end();
    const kept = await runTool('sqlite3', [database, `SELECT count(*), (SELECT col_1 FROM "${table}" WHERE id = 7) FROM "${table}"`]);
    assert.equal(kept.trim(), '50|after the switch');
  });
});
