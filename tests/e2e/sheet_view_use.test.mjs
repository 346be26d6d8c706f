// End-to-end tests of everyday work in the sheet view, in the real program (WebKitWebDriver under Xvfb):
// column borders, tooltips, where the grid stands after paging, the page keys, toolbar texts that keep
// their width, the headers of the whole selection, dense rows, sheets without rows, and every row of a large
// sheet shown at once.

import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import { dropFiles, writeCsv } from './fixtures.mjs';
import { harnessForFile, Keys, waitFor } from './harness.mjs';

const shared = harnessForFile();

const button = (name) => `button[aria-label="${name}"]`;
const menuItem = (text) => ({ xpath: `//a[contains(@class,'dropdown-item') and normalize-space(.)='${text}']` });
const PAGE_SIZE = 'button[aria-label^="表示件数を変更する"]';

// The grid's geometry as the program sets it: 100 px row headers, 150 px columns, a 30 px header row and
// 25 px rows.
const ROW_HEADER = 100;
const COLUMN = 150;
const HEADER = 30;
const ROW = 25;

/** Window coordinates of a point in the grid's canvas (a new grid draws its canvas a moment after it appears). */
async function gridPoint(program, x, y) {
  const canvas = await waitFor(() => program.rectOf('.sheet-grid canvas[data-testid=data-grid-canvas]'), {
    until: (r) => r !== null && r.width > 0,
    what: "the grid's canvas",
  });
  return [canvas.x + x, canvas.y + y];
}

/** The colour of one pixel of the grid: of the header layer (headers: true) or of the cells. */
function pixel(program, x, y, { headers = false } = {}) {
  return program.execute(
    (px, py, header) => {
      const canvases = [...document.querySelectorAll('.sheet-grid canvas')];
      const canvas = header ? canvases.find((c) => !c.dataset.testid) : canvases.find((c) => c.dataset.testid);
      const scale = canvas.width / canvas.getBoundingClientRect().width;
      return [...canvas.getContext('2d').getImageData(Math.round(px * scale), Math.round(py * scale), 1, 1).data].join(',');
    },
    [x, y, headers],
  );
}

async function choosePageSize(program, label, effect, what) {
  await program.clickAndWait(PAGE_SIZE, (s) => s.menu.includes(label), { what: 'the page size menu', repeatable: true });
  return program.clickAndWait(menuItem(label), effect, { what });
}

describe('everyday work in the sheet view', () => {
  it('a click on a column border does nothing, a double-click fits the column to its content, a drag resizes', async () => {
    const file = path.join(shared.dir, 'borders.csv');
    const lines = Array.from({ length: 30 }, (_, i) => `row-${i + 1}-with-a-long-text-that-needs-much-more-room,${i},x`);
    await writeFile(file, lines.join('\n') + '\n');
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      // Borders are grabbed 1 px inside the column to their left; a drag makes that column as wide as from its
      // start to where the pointer is let go.
      const [borderX, headerY] = await gridPoint(program, ROW_HEADER + COLUMN - 1, HEADER / 2);
      const cell = async (col, row) => gridPoint(program, ROW_HEADER + COLUMN * col + COLUMN / 2, HEADER + ROW * row + ROW / 2);
      const selectCell = async (col, row) => {
        const [x, y] = await cell(col, row);
        await program.pointer([{ move: [x, y] }, { down: true }, { up: true }]);
        return program.waitForScreen((s) => s.selection === `${row},${col},${row},${col}`, `cell ${col},${row} selected`);
      };

      await program.pointer([{ move: [borderX, headerY] }, { down: true }, { up: true }]);
      // The click on the border has been handled once a later click on a cell has.
      let s = await selectCell(2, 2);
      assert.deepEqual(s.columnWidths, [150, 150, 150]);

      await program.pointer([{ move: [borderX, headerY] }, { down: true }, { up: true }, { pause: 80 }, { down: true }, { up: true }]);
      s = await program.waitForScreen((s) => s.columnWidths[0] !== 150, 'column A fitted to its content');
      assert.ok(s.columnWidths[0] > 300, `fitted width ${s.columnWidths[0]}`);
      assert.equal(s.selection, '2,2,2,2', 'the double-click selected nothing');
      const fitted = s.columnWidths[0];
      // The new width is the sheet's: a reload keeps it.
      s = await program.clickAndWait(button('再度データを取得する'), (t) => t.view.pageKey > s.view.pageKey && t.settled, {
        what: 'a reload',
      });
      assert.equal(s.columnWidths[0], fitted);

      const [bx, by] = await gridPoint(program, ROW_HEADER + fitted + COLUMN - 1, HEADER / 2);
      await program.pointer([{ move: [bx, by] }, { down: true }, { move: [bx + 20, by] }, { move: [bx + 61, by] }, { up: true }]);
      s = await program.waitForScreen((s) => s.columnWidths[1] === 210, 'column B dragged 60 px wider');
      assert.deepEqual(s.columnWidths, [fitted, 210, 150]);
    } finally {
      await program.end();
    }
  });

  it('tooltips show on hover and keyboard focus only, and never over an open menu', async () => {
    const file = await writeCsv(shared.dir, 'tooltips.csv', 1200);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      // Choosing a page size gives the focus back to its button: no tooltip stays over the grid.
      let s = await choosePageSize(program, '500 件', (s) => s.range === '1-500件' && s.settled, 'page size 500');
      assert.deepEqual(s.tooltips, []);

      // With the menu open, the pointer comes back onto its button: its tooltip would cover the first item.
      await program.clickAndWait(PAGE_SIZE, (s) => s.menu.includes('100 件'), { what: 'the page size menu', repeatable: true });
      const next = await program.rectOf(button('次のページを表示する'));
      const size = await program.rectOf(PAGE_SIZE);
      await program.pointer([{ move: [next.x + next.width / 2, next.y + next.height / 2] }]);
      await program.waitForScreen((s) => s.tooltips.some((t) => t.startsWith('次のページを表示する')), 'the next-page tooltip on hover');
      await program.pointer([{ move: [size.x + size.width / 2, size.y + size.height / 2] }]);
      s = await program.waitForScreen((s) => !s.tooltips.some((t) => t.startsWith('次のページを表示する')), 'the pointer on the page size button');
      assert.deepEqual(s.tooltips, [], 'no tooltip over the open menu');
      await program.clickAndWait(menuItem('1,000 件'), (s) => s.range === '1-1,000件' && s.settled, { what: 'page size 1,000' });

      // Keyboard focus shows the tooltip, with the page keys.
      await program.clickAndWait(button('最初のデータまで移動する'), (s) => s.focused === '最初のデータまで移動する', {
        what: 'the first-page button focused',
      });
      s = await program.screen();
      assert.deepEqual(s.tooltips, [], 'a click hides the tooltip of the button it hit');
      await program.pressKeys(Keys.TAB);
      await program.waitForScreen((s) => s.focused?.startsWith('表示件数を変更する') && s.tooltips.includes('表示件数を変更する'), 'the page size tooltip on Tab');
      await program.pressKeys(Keys.TAB);
      await program.waitForScreen((s) => s.tooltips.includes('次のページを表示するAlt+→'), 'the next-page tooltip with its key on Tab');

      // Choosing a sheet in the switcher and creating a sheet leave no tooltip either.
      await program.clickAndWait(button('シート切り替え'), (s) => s.menu.length === 1, { what: 'the sheet switcher', repeatable: true });
      s = await program.clickAndWait({ xpath: "//div[contains(@class,'sheet-switcher-menu')]//a[normalize-space(.)='tooltips.csv']" }, (s) => s.menu.length === 0 && s.settled, {
        what: 'a sheet chosen in the switcher',
      });
      assert.deepEqual(s.tooltips, []);
      await program.clickAndWait(button('新しいシートを追加'), (s) => s.dialogs.includes('新しいシートを作成'), {
        what: 'the new-sheet dialog',
        repeatable: true,
      });
      s = await program.clickAndWait({ xpath: "//div[contains(@class,'modal-dialog')]//button[normalize-space(.)='作成']" }, (s) => s.tabs.length === 2 && s.dialogs.length === 0 && s.settled, {
        what: 'a new sheet',
      });
      assert.deepEqual(s.tooltips, []);
    } finally {
      await program.end();
    }
  });

  it('another page starts at its first row; a reload of the same page keeps scroll and selection; Alt+arrows page', async () => {
    const file = await writeCsv(shared.dir, 'place.csv', 2500);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      // The grid's scrolling viewport appears a moment after the page has settled.
      const scrollTo = async (top) => {
        await waitFor(
          () =>
            program.execute((t) => {
              const scroller = document.querySelector('.sheet-grid .dvn-scroller');
              if (scroller) scroller.scrollTop = t;
              return scroller !== null;
            }, [top]),
          { what: "the grid's scrolling viewport" },
        );
        return program.waitForScreen((s) => s.scroll?.top === top, `the grid scrolled to ${top}`);
      };
      await scrollTo(3000);
      await program.clickAndWait(button('次のページを表示する'), (s) => s.range === '1,001-2,000件' && s.settled, {
        what: 'the next page',
      });
      // The grid lists the rows in sight once it has drawn them: the page's first row, not row 1,121.
      let s = await program.waitForScreen((s) => s.firstCell === 'r1001', 'the first row of the page in sight');
      assert.equal(s.scroll.top, 0);

      // A cell in view, selected; the refresh reloads this page and keeps both.
      await scrollTo(1500);
      const [cx, cy] = await gridPoint(program, ROW_HEADER + COLUMN * 1.5, HEADER + ROW * 4.5);
      await program.pointer([{ move: [cx, cy] }, { down: true }, { up: true }]);
      const selected = await program.waitForScreen((s) => /^\d+,1,\d+,1$/.test(s.selection ?? ''), 'a cell of column B selected');
      s = await program.clickAndWait(button('再度データを取得する'), (s) => s.view.pageKey > selected.view.pageKey && s.settled, {
        what: 'the same page again',
      });
      s = await program.waitForScreen((s) => s.scroll.top === 1500, 'the scroll position kept');
      assert.equal(s.selection, selected.selection);

      // Alt+Right and Alt+Left: other pages, from their first rows, nothing selected.
      await program.pressKeys(Keys.ALT, Keys.ARROW_RIGHT);
      s = await program.waitForScreen((s) => s.range === '1,501-2,500件' && s.settled && s.firstCell === 'r1501', 'the last page by Alt+Right');
      assert.deepEqual([s.scroll.top, s.selection], [0, '']);
      await program.pressKeys(Keys.ALT, Keys.ARROW_LEFT);
      s = await program.waitForScreen((s) => s.range === '501-1,500件' && s.settled, 'the page before by Alt+Left');
      await program.pressKeys(Keys.ALT, Keys.HOME);
      s = await program.waitForScreen((s) => s.range === '1-1,000件' && s.settled, 'the first page by Alt+Home');
      await program.waitForScreen((s) => s.firstCell === 'r1', 'the first row in sight');
    } finally {
      await program.end();
    }
  });

  it('toolbar buttons keep their places while the range, total and page size texts change', async () => {
    const file = await writeCsv(shared.dir, 'toolbar.csv', 12000);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      const places = () =>
        program.execute(() =>
          [...document.querySelectorAll('.sheet-toolbar button')].map((b) => {
            const r = b.getBoundingClientRect();
            return `${b.getAttribute('aria-label')?.replace(/:.*/, '')}@${Math.round(r.x)}`;
          }),
        );
      // Measured once the page's fonts (the icon font among them) are in: a late font moves the buttons.
      const first = await waitFor(async () => ((await program.execute(() => document.fonts.status)) === 'loaded' ? places() : null), {
        until: (p) => p !== null,
        what: "the page's fonts loaded",
      });
      await choosePageSize(program, '100 件', (s) => s.range === '1-100件' && s.settled, 'page size 100');
      assert.deepEqual(await places(), first);
      await program.clickAndWait(button('最後のデータまで移動する'), (s) => s.range === '11,901-12,000件' && s.settled, { what: 'the last page' });
      assert.deepEqual(await places(), first);
      await choosePageSize(program, '10,000 件', (s) => s.range === '1-10,000件' && s.settled, 'page size 10,000');
      assert.deepEqual(await places(), first);
      await program.clickAndWait(button('次のページを表示する'), (s) => s.range === '2,001-12,000件' && s.settled, { what: 'the next page' });
      assert.deepEqual(await places(), first);
    } finally {
      await program.end();
    }
  });

  it('highlights the headers of every selected row and column; rows are 25 px with readable numbers', async () => {
    const file = await writeCsv(shared.dir, 'headers.csv', 1000, 4);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      const s0 = await program.screen();
      const height = await program.execute(() => document.querySelector('.sheet-grid .dvn-scroller').scrollHeight);
      assert.equal(Math.round((height - HEADER) / s0.view.pageRows), ROW, `scroll height ${height} for ${s0.view.pageRows} rows`);

      // B2 to D4: click B2, then Shift+Right twice and Shift+Down twice.
      const [x, y] = await gridPoint(program, ROW_HEADER + COLUMN * 1.5, HEADER + ROW * 1.5);
      await program.pointer([{ move: [x, y] }, { down: true }, { up: true }]);
      await program.waitForScreen((s) => s.selection === '1,1,1,1', 'B2 selected');
      for (const key of [Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_DOWN, Keys.ARROW_DOWN]) await program.pressKeys(Keys.SHIFT, key);
      await program.waitForScreen((s) => s.selection === '1,1,3,3', 'B2:D4 selected');
      // The grid draws on a later frame: wait until it shows A and E plain, and B (the active cell's column,
      // which the library highlights itself), C and D alike and highlighted; rows 2 to 4 likewise.
      const header = (col) => pixel(program, ROW_HEADER + COLUMN * col + 20, 3, { headers: true });
      const rowHeader = (row) => pixel(program, 4, HEADER + ROW * row + 3);
      const highlighted = (p) => p[1] !== p[0] && p[2] === p[1] && p[3] === p[1] && p[4] === p[0];
      await waitFor(() => Promise.all([0, 1, 2, 3, 4].map(header)), { until: highlighted, what: 'the headers of B, C and D highlighted' });
      await waitFor(() => Promise.all([0, 1, 2, 3, 4].map(rowHeader)), { until: highlighted, what: 'the headers of rows 2 to 4 highlighted' });
    } finally {
      await program.end();
    }
  });

  it('an empty file and failed loads read 0件 and say why instead of showing an empty grid; the reason is Japanese', async () => {
    const empty = path.join(shared.dir, 'empty.csv');
    await writeFile(empty, '');
    const folder = path.join(shared.dir, 'a-folder.csv');
    await mkdir(folder, { recursive: true });
    const wide = path.join(shared.dir, 'wide.csv');
    await writeFile(wide, ['r1,1', 'r2,2', Array.from({ length: 700 }, (_, i) => 'w' + i).join(',')].join('\n') + '\n');

    const { program } = await shared.harness.openAndSettle([empty]);
    try {
      let s = await program.waitForScreen((s) => s.emptyState !== null, 'the empty state');
      assert.equal(s.range, '0件');
      assert.equal(s.rows, null, 'no grid');
      assert.match(s.emptyState, /このシートにはデータがありません/);

      await dropFiles(program, [folder, wide]);
      s = await program.waitForScreen((s) => s.tabs.length === 3 && s.tabs.slice(1).every((t) => t.status === 'error'), 'both loads failed');
      s = await program.clickAndWait(`[role=tab][aria-label="a-folder.csv"]`, (s) => s.tabs[1].active && s.settled && s.emptyState !== null, {
        what: 'the failed folder on screen',
        repeatable: true,
      });
      assert.equal(s.range, '0件');
      assert.match(s.emptyState, /このシートにはデータがありません/);
      assert.match(s.emptyState, /読み込みに失敗しました: フォルダーは読み込めません/);

      s = await program.clickAndWait(`[role=tab][aria-label="wide.csv"]`, (s) => s.tabs[2].active && s.settled && s.rows === 2, {
        what: 'the rows of the too-wide file before its wide line',
        repeatable: true,
      });
      assert.equal(s.range, '1-2件');
      assert.equal(s.loadFailure.trim(), '読み込みに失敗しました: 列が多すぎます: 3 行目のフィールドが 665 を超えています（それまでに読み込んだ行を表示しています）');
    } finally {
      await program.end();
    }
  });

  it('shows every row of a sheet beyond 200,000 rows at once, without a question', async () => {
    const file = await writeCsv(shared.dir, 'large.csv', 200001, 0);
    const { program } = await shared.harness.openAndSettle([file], { timeoutMs: 180000 });
    try {
      await program.clickAndWait(PAGE_SIZE, (s) => s.menu.includes('全て'), { what: 'the page size menu', repeatable: true });
      const s = await program.clickAndWait(menuItem('全て'), (s) => s.view.pageRows === 200001 && s.settled, { what: 'every row' });
      assert.deepEqual([s.dialogs, s.pageSize, s.range], [[], '全て', '1-200,001件']);
    } finally {
      await program.end();
    }
  });
});
