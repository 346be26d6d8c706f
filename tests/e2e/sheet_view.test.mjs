// End-to-end tests of the sheet tabs and the sheet view in the real program (WebKitWebDriver under Xvfb):
// files opened from the command line and by a drop, loading notices and growing totals, paging, closing
// tabs, empty sheets and a failed load.

import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import { dropFiles, writeCsv } from './fixtures.mjs';
import { harnessForFile, Keys, waitFor } from './harness.mjs';

const shared = harnessForFile();

/** The selector of a button by its accessible name. */
const button = (name) => `button[aria-label="${name}"]`;

const isEnabled = async (program, target) => (await program.find(target)).isEnabled();

describe('sheet view in the real program', () => {
  it('opens files from the command line and by a drop; totals grow while the first loads', async () => {
    // Big enough that the import outlasts several column refreshes even on a fast machine.
    const big = await writeCsv(shared.dir, 'big.csv', 2400000, 1);
    const mid = await writeCsv(shared.dir, 'mid.csv', 2500);
    const small = await writeCsv(shared.dir, 'small.csv', 50);
    const program = await shared.harness.open([big]);
    try {
      await dropFiles(program, [mid, small]);
      let s = await program.waitForScreen((s) => s.tabs.length === 3, 'three tabs');
      assert.equal(s.tabs[0].name, 'big.csv');
      assert.equal(s.tabs[0].active, true);
      assert.deepEqual(s.tabs.map((t) => t.name).sort(), ['big.csv', 'mid.csv', 'small.csv']);

      // While the big file loads: its spinner and notice, a total that grows, and its first page.
      const whileLoading = [];
      await program.waitForScreen(
        (s) => {
          if (s.tabs[0].status !== 'loading') return true;
          whileLoading.push(s);
          return false;
        },
        'big.csv to finish loading',
        180000,
      );
      assert.ok(whileLoading.length > 0, 'the big file was still loading when its tab appeared');
      for (const s of whileLoading) {
        assert.equal(s.tabs[0].spinner, true);
        assert.ok(s.toasts.some((t) => t.status === 'loading' && t.text.includes('big.csv')));
      }
      const totals = [...new Set(whileLoading.map((s) => s.total).filter(Boolean))];
      const counts = totals.map((t) => Number(t.replace(/[^0-9]/g, '')));
      assert.ok(counts.length >= 2, `the total grew while loading: ${totals.join(' / ')}`);
      assert.deepEqual([...counts].sort((a, b) => a - b), counts, 'totals only grow');

      s = await program.waitForScreen(
        (s) => s.total === '全 2,400,000 件' && s.rows === 1000 && s.settled,
        'the complete first page',
      );
      assert.equal(s.range, '1-1,000件');
      assert.equal(s.firstCell, 'r1');
      assert.equal(s.tabs[0].spinner, false);
      await program.waitForScreen((s) => s.toasts.length === 0, 'every loading notice gone');
    } finally {
      await program.end();
    }
  });

  it('pages through 2,500 rows, 1,000 a page, and shows every row with 全て', async () => {
    const file = await writeCsv(shared.dir, 'paging.csv', 2500);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      await program.waitForScreen((s) => s.range === '1-1,000件' && s.rows === 1000 && s.settled, 'page 1');
      const steps = [
        ['次のページを表示する', '1,001-2,000件', 'r1001', 1000],
        ['次のページを表示する', '1,501-2,500件', 'r1501', 1000],
        ['前のページを表示する', '501-1,500件', 'r501', 1000],
        ['最後のデータまで移動する', '1,501-2,500件', 'r1501', 1000],
        ['最初のデータまで移動する', '1-1,000件', 'r1', 1000],
      ];
      for (const [name, range, first, rows] of steps) {
        const s = await program.clickAndWait(
          button(name),
          (s) => s.range === range && s.firstCell === first && s.settled,
          { what: `${name} -> ${range}` },
        );
        assert.equal(s.rows, rows);
      }
      await program.clickAndWait(button('最後のデータまで移動する'), (s) => s.range === '1,501-2,500件' && s.settled, {
        what: 'the last page',
      });
      assert.equal(await isEnabled(program, button('次のページを表示する')), false);

      // Opening the menu twice does no harm: a click whose effect did not show is made again.
      await program.clickAndWait('button[aria-label^="表示件数を変更する"]', (s) => s.menu.includes('全て'), {
        what: 'the page size menu',
        repeatable: true,
      });
      const s = await program.clickAndWait(
        { xpath: "//a[contains(@class,'dropdown-item') and normalize-space(.)='全て']" },
        (s) => s.rows === 2500 && s.firstCell === 'r1' && s.settled,
        { what: 'every row' },
      );
      assert.equal(s.range, '1-2,500件');
      assert.equal(await isEnabled(program, button('前のページを表示する')), false);
      assert.equal(await isEnabled(program, button('次のページを表示する')), false);
    } finally {
      await program.end();
    }
  });

  it('closes tabs (inactive, active, last) and creates an empty sheet', async () => {
    const files = await Promise.all(['one.csv', 'two.csv', 'three.csv'].map((name, i) => writeCsv(shared.dir, name, 10 + i)));
    const { program, screen } = await shared.harness.openAndSettle(files);
    try {
      assert.ok(screen.tabs.every((t) => t.status === 'loaded'), JSON.stringify(screen.tabs));
      const active = screen.tabs.find((t) => t.active).name;
      const inactive = screen.tabs.find((t) => !t.active).name;

      // Closing a tab twice does no harm, so a click the overlay took is made again.
      let s = await program.clickAndWait(button(`${inactive} を閉じる`), (s) => s.tabs.length === 2, {
        what: 'an inactive tab closed',
        repeatable: true,
      });
      assert.equal(s.tabs.find((t) => t.active).name, active);
      assert.ok(!s.tabs.some((t) => t.name === inactive));

      s = await program.clickAndWait(button(`${active} を閉じる`), (s) => s.tabs.length === 1 && s.settled, {
        what: 'the active tab closed',
        repeatable: true,
      });
      assert.equal(s.tabs[0].active, true);
      assert.notEqual(s.tabs[0].name, active);
      const remaining = s.tabs[0].name;

      // An empty sheet of 3 columns and 20 rows joins beside the active one.
      await program.clickAndWait(button('新しいシートを追加'), (s) => s.dialogs.includes('新しいシートを作成'), {
        what: 'the new-sheet dialog',
        repeatable: true,
      });
      const dialog = await program.find('.modal-dialog');
      const columns = await dialog.find('#new-sheet-columns');
      // Type behind the old value and then delete its first digit: 5 -> 53 -> 3, and 100 -> 10020 -> 0020,
      // read as 20.
      await columns.type(Keys.END, '3', Keys.HOME, Keys.DELETE);
      const records = await dialog.find('#new-sheet-records');
      await records.type(Keys.END, '20', Keys.HOME, Keys.DELETE);
      await waitFor(
        () => program.execute(() => ['columns', 'records'].map((f) => document.getElementById(`new-sheet-${f}`).value)),
        { until: (values) => values[0] === '3' && Number(values[1]) === 20, what: 'the typed counts 3 and 20' },
      );
      s = await program.clickAndWait(
        { xpath: "//div[contains(@class,'modal-dialog')]//button[normalize-space(.)='作成']" },
        (s) => s.tabs.length === 2 && s.dialogs.length === 0,
        { what: 'the new sheet' },
      );
      assert.deepEqual(s.tabs[1], {
        name: '新しいシート (3列×20行)',
        status: 'loaded',
        active: false,
        label: '新しいシート (3列×20行)',
        spinner: false,
      });
      assert.equal(s.tabs[0].name, remaining);
      // The sheet is made on a worker after its tab appears: choosing the tab again does no harm.
      s = await program.clickAndWait(
        '[role=tab][aria-label="新しいシート (3列×20行)"]',
        (s) => s.tabs[1].active && s.total === '全 20 件' && s.rows === 20 && s.settled,
        { what: 'the empty sheet on screen', repeatable: true },
      );
      assert.equal(s.range, '1-20件');
      assert.equal(s.firstCell, '');

      await program.clickAndWait(button(`${remaining} を閉じる`), (s) => s.tabs.length === 1, {
        what: `${remaining} closed`,
        repeatable: true,
      });
      await program.clickAndWait(button('新しいシート (3列×20行) を閉じる'), (s) => s.tabs.length === 0 && s.welcome, {
        what: 'the welcome screen',
        repeatable: true,
      });
    } finally {
      await program.end();
    }
  });

  it('reports a failed load on its tab and in a notice that stays, and shows the rows loaded before', async () => {
    const folder = path.join(shared.dir, 'not-a-file.csv');
    await mkdir(folder, { recursive: true });
    // Ten ordinary rows, then a line wider than a table can be: the ten rows are kept, the rest fails.
    const wide = path.join(shared.dir, 'too-wide.csv');
    const lines = Array.from({ length: 10 }, (_, i) => `r${i + 1},${i + 1}`);
    lines.push(Array.from({ length: 700 }, (_, i) => 'w' + i).join(','));
    lines.push('after,1');
    await writeFile(wide, lines.join('\n') + '\n');

    const program = await shared.harness.open([wide]);
    try {
      await dropFiles(program, [folder]);
      let s = await program.waitForScreen(
        (s) => s.tabs.length === 2 && s.tabs.every((t) => t.status === 'error'),
        'both loads reported failed',
      );
      for (const tab of s.tabs) assert.equal(tab.spinner, false);
      const errors = s.toasts.filter((t) => t.status === 'error');
      assert.equal(errors.length, 2);
      assert.ok(errors.some((t) => t.text.includes('not-a-file.csv') && t.text.includes('フォルダーは読み込めません')));
      assert.ok(errors.some((t) => t.text.includes('too-wide.csv') && t.text.includes('列が多すぎます')));

      // The rows committed before the failure stay viewable.
      s = await program.waitForScreen((s) => s.firstCell === 'r1' && s.rows >= 10 && s.settled, 'the rows loaded before the failure');
      assert.equal(s.total, `全 ${s.rows} 件`);

      // The failure notices stay until they are closed: a later file's load comes and goes, and they are
      // still there.
      const later = await writeCsv(shared.dir, 'later.csv', 5);
      await dropFiles(program, [later]);
      s = await program.waitForScreen(
        (s) => s.tabs.length === 3 && s.tabs[2].status === 'loaded' && !s.toasts.some((t) => t.status === 'loading') && s.settled,
        'a later file loaded and its notice gone',
      );
      assert.deepEqual(s.toasts.map((t) => t.status), ['error', 'error']);
      await program.clickAndWait('.toast[data-status=error] .btn-close', (s) => s.toasts.length === 1, {
        what: 'one notice closed',
      });
    } finally {
      await program.end();
    }
  });
});
