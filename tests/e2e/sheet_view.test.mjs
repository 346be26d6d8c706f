// End-to-end tests of the sheet tabs and the sheet view in the real program (WebKitWebDriver under Xvfb):
// files opened from the command line and by a drop, loading notices and growing totals, paging, closing
// tabs, empty sheets and a failed load.
//
// Run: node --test tests/e2e/sheet_view.test.mjs (after building the program; see sheet_view_session.mjs).
// The grid draws on a canvas; its cells are read from the hidden accessibility table the grid keeps beside
// it (ids glide-cell-<col>-<row>; data columns count from 1, the row headers are not in that table).

import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { Key } from 'selenium-webdriver';
import { By, dropFiles, findBinary, fixtureDir, openProgram, startDriver, writeCsv } from './sheet_view_session.mjs';

const skip = findBinary() === null ? 'the program is not built' : false;

let server;
let dir;
before(async () => {
  if (skip) return;
  server = await startDriver();
  dir = fixtureDir();
});
after(() => server?.stop());

/** Everything the tests look at, read in one round trip. */
function screenState(session) {
  return session.executeScript(() => {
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

async function waitFor(session, predicate, what, ms = 20000) {
  let last;
  try {
    await session.wait(async () => predicate((last = await screenState(session))), ms);
  } catch {
    assert.fail(`timed out waiting for ${what}; screen: ${JSON.stringify(last)}`);
  }
  return last;
}

const button = (session, name) => session.findElement(By.css(`button[aria-label="${name}"]`));

/**
 * Clicks a button by its accessible name once no waiting overlay covers the window; a tooltip or a dialog
 * still fading out may catch the click, so it is tried again for a moment.
 */
async function click(session, name) {
  await waitFor(session, (s) => !s.busy, 'the waiting overlay to go');
  for (let attempt = 0; ; attempt++) {
    try {
      return await button(session, name).click();
    } catch (err) {
      if (err?.name !== 'ElementClickInterceptedError' || attempt >= 10) throw err;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}

describe('sheet view in the real program', { skip }, () => {
  it('opens files from the command line and by a drop; totals grow while the first loads', async () => {
    const big = writeCsv(dir, 'big.csv', 600000, 2);
    const mid = writeCsv(dir, 'mid.csv', 2500);
    const small = writeCsv(dir, 'small.csv', 50);
    const session = await openProgram(server, [big]);
    try {
      await dropFiles(session, [mid, small]);
      let s = await waitFor(session, (s) => s.tabs.length === 3, 'three tabs');
      assert.equal(s.tabs[0].name, 'big.csv');
      assert.equal(s.tabs[0].active, true);
      assert.deepEqual(s.tabs.map((t) => t.name).sort(), ['big.csv', 'mid.csv', 'small.csv']);

      // While the big file loads: its spinner and notice, a total that grows, and its first page.
      const totals = new Set();
      let sawLoading = false;
      for (;;) {
        s = await screenState(session);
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

      s = await waitFor(
        session,
        (s) => s.total === '全 600,000 件' && s.rows === 1000 && !s.busy,
        'the complete first page',
      );
      assert.equal(s.range, '1-1,000件');
      assert.equal(s.firstCell, 'r1');
      assert.equal(s.tabs[0].spinner, false);
      await waitFor(session, (s) => s.toasts.length === 0, 'every loading notice gone');
    } finally {
      await session.quit();
    }
  });

  it('pages through 2,500 rows, 1,000 a page, and shows every row with 全て', async () => {
    const file = writeCsv(dir, 'paging.csv', 2500);
    const session = await openProgram(server, [file]);
    try {
      await waitFor(session, (s) => s.range === '1-1,000件' && s.rows === 1000 && s.tabs[0]?.status === 'loaded' && !s.busy, 'page 1');
      const steps = [
        ['次のページを表示する', '1,001-2,000件', 'r1001', 1000],
        ['次のページを表示する', '1,501-2,500件', 'r1501', 1000],
        ['前のページを表示する', '501-1,500件', 'r501', 1000],
        ['最後のデータまで移動する', '1,501-2,500件', 'r1501', 1000],
        ['最初のデータまで移動する', '1-1,000件', 'r1', 1000],
      ];
      for (const [name, range, first, rows] of steps) {
        await click(session, name);
        const s = await waitFor(
          session,
          (s) => s.range === range && s.firstCell === first && !s.busy,
          `${name} -> ${range}`,
        );
        assert.equal(s.rows, rows);
      }
      await click(session, '最後のデータまで移動する');
      await waitFor(session, (s) => s.range === '1,501-2,500件' && !s.busy, 'last page');
      assert.equal(await button(session, '次のページを表示する').isEnabled(), false);

      await session.findElement(By.css('button[aria-label^="表示件数を変更する"]')).click();
      await session.findElement(By.xpath("//a[contains(@class,'dropdown-item') and normalize-space(.)='全て']")).click();
      const s = await waitFor(session, (s) => s.rows === 2500 && s.firstCell === 'r1' && !s.busy, 'every row');
      assert.equal(s.range, '1-2,500件');
      assert.equal(await button(session, '前のページを表示する').isEnabled(), false);
      assert.equal(await button(session, '次のページを表示する').isEnabled(), false);
    } finally {
      await session.quit();
    }
  });

  it('closes tabs (inactive, active, last) and creates an empty sheet', async () => {
    const files = ['one.csv', 'two.csv', 'three.csv'].map((name, i) => writeCsv(dir, name, 10 + i));
    const session = await openProgram(server, files);
    try {
      await waitFor(session, (s) => s.tabs.length === 3 && s.tabs.every((t) => t.status === 'loaded'), 'three loaded tabs');
      let s = await screenState(session);
      const active = s.tabs.find((t) => t.active).name;
      const inactive = s.tabs.find((t) => !t.active).name;

      await click(session, `${inactive} を閉じる`);
      s = await waitFor(session, (s) => s.tabs.length === 2, 'an inactive tab closed');
      assert.equal(s.tabs.find((t) => t.active).name, active);

      await click(session, `${active} を閉じる`);
      s = await waitFor(session, (s) => s.tabs.length === 1, 'the active tab closed');
      assert.equal(s.tabs[0].active, true);
      const remaining = s.tabs[0].name;

      // An empty sheet of 3 columns and 20 rows joins beside the active one.
      await click(session, '新しいシートを追加');
      const dialog = await session.findElement(By.css('.modal-dialog'));
      const columns = await dialog.findElement(By.id('new-sheet-columns'));
      // A cleared field reads as 1 at once, so type behind the old value and then delete its first digit:
      // 5 -> 53 -> 3, and 100 -> 10020 -> 0020, read as 20.
      await columns.sendKeys(Key.END, '3', Key.HOME, Key.DELETE);
      const records = await dialog.findElement(By.id('new-sheet-records'));
      await records.sendKeys(Key.END, '20', Key.HOME, Key.DELETE);
      await dialog.findElement(By.xpath(".//button[normalize-space(.)='作成']")).click();
      s = await waitFor(session, (s) => s.tabs.length === 2, 'the new sheet');
      assert.deepEqual(s.tabs[1], {
        name: '新しいシート (3列×20行)',
        status: 'loaded',
        active: false,
        label: '新しいシート (3列×20行)',
        spinner: false,
      });
      assert.equal(s.tabs[0].name, remaining);
      await session.findElement(By.css('[role=tab][aria-label="新しいシート (3列×20行)"]')).click();
      s = await waitFor(session, (s) => s.total === '全 20 件' && s.rows === 20 && !s.busy, 'the empty sheet on screen');
      assert.equal(s.range, '1-20件');
      assert.equal(s.firstCell, '');

      await click(session, `${remaining} を閉じる`);
      await click(session, '新しいシート (3列×20行) を閉じる');
      await waitFor(session, (s) => s.tabs.length === 0 && s.welcome, 'the welcome screen');
    } finally {
      await session.quit();
    }
  });

  it('reports a failed load on its tab and in a notice that stays, and shows the rows loaded before', async () => {
    const folder = path.join(dir, 'not-a-file.csv');
    mkdirSync(folder, { recursive: true });
    // Ten ordinary rows, then a line wider than a table can be: the ten rows are kept, the rest fails.
    const wide = path.join(dir, 'too-wide.csv');
    const lines = Array.from({ length: 10 }, (_, i) => `r${i + 1},${i + 1}`);
    lines.push(Array.from({ length: 700 }, (_, i) => 'w' + i).join(','));
    lines.push('after,1');
    writeFileSync(wide, lines.join('\n') + '\n');

    const session = await openProgram(server, [wide]);
    try {
      await dropFiles(session, [folder]);
      let s = await waitFor(
        session,
        (s) => s.tabs.length === 2 && s.tabs.every((t) => t.status === 'error'),
        'both loads reported failed',
      );
      for (const tab of s.tabs) assert.equal(tab.spinner, false);
      const errors = s.toasts.filter((t) => t.status === 'error');
      assert.equal(errors.length, 2);
      assert.ok(errors.some((t) => t.text.includes('not-a-file.csv') && t.text.includes('フォルダーは読み込めません')));
      assert.ok(errors.some((t) => t.text.includes('too-wide.csv') && t.text.includes('列を追加できませんでした')));

      // The rows committed before the failure stay viewable.
      s = await waitFor(session, (s) => s.firstCell === 'r1' && s.rows >= 10 && !s.busy, 'the rows loaded before the failure');
      assert.equal(s.total, `全 ${s.rows} 件`);

      // The failure notice stays until it is closed.
      await new Promise((r) => setTimeout(r, 1500));
      assert.equal((await screenState(session)).toasts.length, 2);
      await session.findElement(By.css('.toast[data-status=error] .btn-close')).click();
      await waitFor(session, (s) => s.toasts.length === 1, 'one notice closed');
    } finally {
      await session.quit();
    }
  });
});
