// End-to-end tests of the sheet tabs and the sheet view in the real program (WebKitWebDriver under Xvfb):
// files opened from the command line and by a drop, loading notices and growing totals, paging, closing
// tabs, empty sheets and a failed load.
//
// The grid draws on a canvas; its cells are read from the hidden accessibility table the grid keeps beside
// it (ids glide-cell-<col>-<row>; data columns count from 1, the row headers are not in that table).

import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { dropFiles, fixtureDir, removeFixtureDir, writeCsv } from './fixtures.mjs';
import { Harness, Keys, waitFor } from './harness.mjs';

let harness;
let dir;
before(async () => {
  harness = await Harness.start();
  dir = await fixtureDir();
});
after(async () => {
  await harness?.stop();
  await removeFixtureDir(dir);
});

/** The program with `files` on its command line, in a 1280 x 800 window, once its page has started. */
async function openProgram(files) {
  const program = await harness.launch(files);
  await program.setWindowRect({ x: 0, y: 0, width: 1280, height: 800 });
  await program.waitForPage();
  return program;
}

/** Everything the tests look at, read in one round trip. */
function screenState(program) {
  return program.execute(() => {
    const text = (sel) => document.querySelector(sel)?.textContent ?? null;
    const grid = document.querySelector('table[role=grid]');
    const cell = (col, row) => document.getElementById(`glide-cell-${col}-${row}`)?.textContent ?? null;
    return {
      tabs: [...document.querySelectorAll('[role=tab]')].map((t) => ({
        name: t.getAttribute('aria-label'),
        status: t.dataset.status,
        active: t.getAttribute('aria-selected') === 'true',
        label: t.textContent,
        spinner: t.querySelector('.sheet-spinner') !== null,
      })),
      toasts: [...document.querySelectorAll('.toast')].map((t) => ({ status: t.dataset.status, text: t.textContent })),
      range: document.querySelector('[data-testid=range-text]')?.firstChild?.textContent ?? null,
      total: text('[data-testid=total-text]'),
      rows: grid ? Number(grid.getAttribute('aria-rowcount')) - 1 : null,
      firstCell: cell(1, 0),
      welcome: document.body.textContent.includes('ファイルを開く'),
      busy: document.querySelector('.loading-overlay') !== null,
    };
  });
}

async function waitForScreen(program, predicate, what, ms = 20000) {
  let last;
  try {
    await waitFor(async () => predicate((last = await screenState(program))), { timeoutMs: ms, what });
  } catch {
    assert.fail(`timed out waiting for ${what}; screen: ${JSON.stringify(last)}`);
  }
  return last;
}

/** The selector of a button by its accessible name. */
const button = (name) => `button[aria-label="${name}"]`;

const isEnabled = async (program, target) => (await program.find(target)).isEnabled();

/**
 * Clicks an element (CSS selector or `{ xpath }`) once no waiting overlay covers the window; a tooltip or a
 * dialog still fading out may catch the click, so it is tried again for a moment.
 */
async function click(program, target) {
  await waitForScreen(program, (s) => !s.busy, 'the waiting overlay to go');
  for (let attempt = 0; ; attempt++) {
    try {
      return await program.click(target);
    } catch (err) {
      if (err?.code !== 'element click intercepted' || attempt >= 10) throw err;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}

describe('sheet view in the real program', () => {
  it('opens files from the command line and by a drop; totals grow while the first loads', async () => {
    const big = await writeCsv(dir, 'big.csv', 600000, 2);
    const mid = await writeCsv(dir, 'mid.csv', 2500);
    const small = await writeCsv(dir, 'small.csv', 50);
    const program = await openProgram([big]);
    try {
      await dropFiles(program, [mid, small]);
      let s = await waitForScreen(program, (s) => s.tabs.length === 3, 'three tabs');
      assert.equal(s.tabs[0].name, 'big.csv');
      assert.equal(s.tabs[0].active, true);
      assert.deepEqual(s.tabs.map((t) => t.name).sort(), ['big.csv', 'mid.csv', 'small.csv']);

      // While the big file loads: its spinner and notice, a total that grows, and its first page.
      const totals = new Set();
      let sawLoading = false;
      for (;;) {
        s = await screenState(program);
        const bigTab = s.tabs[0];
        if (bigTab.status !== 'loading') break;
        sawLoading = true;
        assert.equal(bigTab.spinner, true);
        assert.ok(s.toasts.some((t) => t.status === 'loading' && t.text.includes('big.csv')));
        if (s.total) totals.add(s.total);
        await new Promise((r) => setTimeout(r, 200));
      }
      assert.ok(sawLoading, 'the big file was still loading when its tab appeared');
      const counts = [...totals].map((t) => Number(t.replace(/[^0-9]/g, '')));
      assert.ok(counts.length >= 2, `the total grew while loading: ${[...totals].join(' / ')}`);
      assert.deepEqual([...counts].sort((a, b) => a - b), counts, 'totals only grow');

      s = await waitForScreen(
        program,
        (s) => s.total === '全 600,000 件' && s.rows === 1000 && !s.busy,
        'the complete first page',
      );
      assert.equal(s.range, '1-1,000件');
      assert.equal(s.firstCell, 'r1');
      assert.equal(s.tabs[0].spinner, false);
      await waitForScreen(program, (s) => s.toasts.length === 0, 'every loading notice gone');
    } finally {
      await program.end();
    }
  });

  it('pages through 2,500 rows, 1,000 a page, and shows every row with 全て', async () => {
    const file = await writeCsv(dir, 'paging.csv', 2500);
    const program = await openProgram([file]);
    try {
      await waitForScreen(program, (s) => s.range === '1-1,000件' && s.rows === 1000 && s.tabs[0]?.status === 'loaded' && !s.busy, 'page 1');
      const steps = [
        ['次のページを表示する', '1,001-2,000件', 'r1001', 1000],
        ['次のページを表示する', '1,501-2,500件', 'r1501', 1000],
        ['前のページを表示する', '501-1,500件', 'r501', 1000],
        ['最後のデータまで移動する', '1,501-2,500件', 'r1501', 1000],
        ['最初のデータまで移動する', '1-1,000件', 'r1', 1000],
      ];
      for (const [name, range, first, rows] of steps) {
        await click(program, button(name));
        const s = await waitForScreen(
          program,
          (s) => s.range === range && s.firstCell === first && !s.busy,
          `${name} -> ${range}`,
        );
        assert.equal(s.rows, rows);
      }
      await click(program, button('最後のデータまで移動する'));
      await waitForScreen(program, (s) => s.range === '1,501-2,500件' && !s.busy, 'last page');
      assert.equal(await isEnabled(program, button('次のページを表示する')), false);

      await click(program, 'button[aria-label^="表示件数を変更する"]');
      await click(program, { xpath: "//a[contains(@class,'dropdown-item') and normalize-space(.)='全て']" });
      const s = await waitForScreen(program, (s) => s.rows === 2500 && s.firstCell === 'r1' && !s.busy, 'every row');
      assert.equal(s.range, '1-2,500件');
      assert.equal(await isEnabled(program, button('前のページを表示する')), false);
      assert.equal(await isEnabled(program, button('次のページを表示する')), false);
    } finally {
      await program.end();
    }
  });

  it('closes tabs (inactive, active, last) and creates an empty sheet', async () => {
    const files = await Promise.all(['one.csv', 'two.csv', 'three.csv'].map((name, i) => writeCsv(dir, name, 10 + i)));
    const program = await openProgram(files);
    try {
      await waitForScreen(program, (s) => s.tabs.length === 3 && s.tabs.every((t) => t.status === 'loaded'), 'three loaded tabs');
      let s = await screenState(program);
      const active = s.tabs.find((t) => t.active).name;
      const inactive = s.tabs.find((t) => !t.active).name;

      await click(program, button(`${inactive} を閉じる`));
      s = await waitForScreen(program, (s) => s.tabs.length === 2, 'an inactive tab closed');
      assert.equal(s.tabs.find((t) => t.active).name, active);

      await click(program, button(`${active} を閉じる`));
      s = await waitForScreen(program, (s) => s.tabs.length === 1, 'the active tab closed');
      assert.equal(s.tabs[0].active, true);
      const remaining = s.tabs[0].name;

      // An empty sheet of 3 columns and 20 rows joins beside the active one.
      await click(program, button('新しいシートを追加'));
      const dialog = await program.find('.modal-dialog');
      const columns = await dialog.find('#new-sheet-columns');
      // A cleared field reads as 1 at once, so type behind the old value and then delete its first digit:
      // 5 -> 53 -> 3, and 100 -> 10020 -> 0020, read as 20.
      await columns.type(Keys.END, '3', Keys.HOME, Keys.DELETE);
      const records = await dialog.find('#new-sheet-records');
      await records.type(Keys.END, '20', Keys.HOME, Keys.DELETE);
      await (await dialog.find({ xpath: ".//button[normalize-space(.)='作成']" })).click();
      s = await waitForScreen(program, (s) => s.tabs.length === 2, 'the new sheet');
      assert.deepEqual(s.tabs[1], {
        name: '新しいシート (3列×20行)',
        status: 'loaded',
        active: false,
        label: '新しいシート (3列×20行)',
        spinner: false,
      });
      assert.equal(s.tabs[0].name, remaining);
      await click(program, '[role=tab][aria-label="新しいシート (3列×20行)"]');
      s = await waitForScreen(program, (s) => s.total === '全 20 件' && s.rows === 20 && !s.busy, 'the empty sheet on screen');
      assert.equal(s.range, '1-20件');
      assert.equal(s.firstCell, '');

      await click(program, button(`${remaining} を閉じる`));
      await click(program, button('新しいシート (3列×20行) を閉じる'));
      await waitForScreen(program, (s) => s.tabs.length === 0 && s.welcome, 'the welcome screen');
    } finally {
      await program.end();
    }
  });

  it('reports a failed load on its tab and in a notice that stays, and shows the rows loaded before', async () => {
    const folder = path.join(dir, 'not-a-file.csv');
    await mkdir(folder, { recursive: true });
    // Ten ordinary rows, then a line wider than a table can be: the ten rows are kept, the rest fails.
    const wide = path.join(dir, 'too-wide.csv');
    const lines = Array.from({ length: 10 }, (_, i) => `r${i + 1},${i + 1}`);
    lines.push(Array.from({ length: 700 }, (_, i) => 'w' + i).join(','));
    lines.push('after,1');
    await writeFile(wide, lines.join('\n') + '\n');

    const program = await openProgram([wide]);
    try {
      await dropFiles(program, [folder]);
      let s = await waitForScreen(
        program,
        (s) => s.tabs.length === 2 && s.tabs.every((t) => t.status === 'error'),
        'both loads reported failed',
      );
      for (const tab of s.tabs) assert.equal(tab.spinner, false);
      const errors = s.toasts.filter((t) => t.status === 'error');
      assert.equal(errors.length, 2);
      assert.ok(errors.some((t) => t.text.includes('not-a-file.csv') && t.text.includes('フォルダーは読み込めません')));
      assert.ok(errors.some((t) => t.text.includes('too-wide.csv') && t.text.includes('列を追加できませんでした')));

      // The rows committed before the failure stay viewable.
      s = await waitForScreen(program, (s) => s.firstCell === 'r1' && s.rows >= 10 && !s.busy, 'the rows loaded before the failure');
      assert.equal(s.total, `全 ${s.rows} 件`);

      // The failure notice stays until it is closed.
      await new Promise((r) => setTimeout(r, 1500));
      assert.equal((await screenState(program)).toasts.length, 2);
      await click(program, '.toast[data-status=error] .btn-close');
      await waitForScreen(program, (s) => s.toasts.length === 1, 'one notice closed');
    } finally {
      await program.end();
    }
  });
});
