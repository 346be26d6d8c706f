// End-to-end tests of how the workspace looks and takes input, in the real program (WebKitWebDriver under
// Xvfb): the new-sheet dialog keeps what is typed and creates with Enter; dialog widths; compact loading
// notices that stay off the tab bar in the smallest window; a dark system colour scheme followed by the
// whole window; a welcome screen that fits the smallest window.

import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import { dropFiles, writeCsv } from './fixtures.mjs';
import { harnessForFile, Keys, waitFor } from './harness.mjs';

const shared = harnessForFile();

const button = (name) => `button[aria-label="${name}"]`;
const CREATE = { xpath: "//div[contains(@class,'modal-dialog')]//button[normalize-space(.)='作成']" };

/** Mean of the red, green and blue of a CSS colour ("rgb(33, 37, 41)"): below 100 is dark. */
const brightness = (colour) => {
  const [r, g, b] = colour.match(/[\d.]+/g).map(Number);
  return (r + g + b) / 3;
};

describe('the workspace in the real program', () => {
  it('new-sheet dialog: 500 px wide, keeps what is typed, marks values outside the limits, Enter creates within them', async () => {
    const file = await writeCsv(shared.dir, 'base.csv', 5);
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      const openDialog = () =>
        program.clickAndWait(button('新しいシートを追加'), (s) => s.dialogs.includes('新しいシートを作成'), {
          what: 'the new-sheet dialog',
          repeatable: true,
        });
      const fields = () =>
        program.execute(() => ({
          columns: document.getElementById('new-sheet-columns').value,
          records: document.getElementById('new-sheet-records').value,
          invalid: ['columns', 'records'].filter((f) => document.getElementById(`new-sheet-${f}`).classList.contains('is-invalid')),
          preview: document.querySelector('[data-testid=new-sheet-preview]').textContent.trim(),
        }));
      /** Clears a field as a user does (select all, Backspace) and types `text`. */
      const retype = async (id, text) => {
        await program.click(`#${id}`);
        await program.pressKeys(Keys.CONTROL, 'a');
        await program.pressKeys(Keys.BACKSPACE);
        await waitFor(fields, { until: (f) => f[id.replace('new-sheet-', '')] === '', what: `${id} cleared` });
        await (await program.find(`#${id}`)).type(text);
      };

      await openDialog();
      assert.equal((await program.rectOf('.modal.show .modal-dialog')).width, 500);
      await retype('new-sheet-columns', '3');
      await retype('new-sheet-records', '-5');
      let f = await waitFor(fields, { until: (f) => f.columns === '3' && f.records === '-5', what: 'the typed values 3 and -5' });
      assert.deepEqual(f.invalid, ['records']);
      assert.equal(f.preview, '3列 × 1行の空のシートが作成されます');
      await program.pressKeys(Keys.ENTER);
      let s = await program.waitForScreen((s) => s.tabs.length === 2 && s.dialogs.length === 0, 'the sheet created by Enter');
      assert.equal(s.tabs[1].name, '新しいシート (3列×1行)');

      await openDialog();
      f = await fields();
      assert.deepEqual([f.columns, f.records, f.invalid], ['5', '100', []]);
      await retype('new-sheet-records', '20000');
      f = await waitFor(fields, { until: (f) => f.records === '20000', what: 'the typed value 20000' });
      assert.equal(f.preview, '5列 × 10000行の空のシートが作成されます');
      s = await program.clickAndWait(CREATE, (s) => s.tabs.length === 3 && s.dialogs.length === 0, { what: 'the sheet created by the button' });
      assert.equal(s.tabs[2].name, '新しいシート (5列×10000行)');
    } finally {
      await program.end();
    }
  });

  it('in the smallest window the notices are compact, stacked in the bottom-right corner and off the tab bar', async () => {
    const loading = await writeCsv(shared.dir, 'still-loading.csv', 400000);
    const folders = [];
    for (const name of ['bad-1.csv', 'bad-2.csv', 'a-folder-with-a-rather-long-name-that-goes-on-and-on.csv']) {
      folders.push(path.join(shared.dir, name));
      await mkdir(folders.at(-1), { recursive: true });
    }
    const program = await shared.harness.open([loading], { width: 800, height: 480 });
    try {
      await dropFiles(program, folders);
      // Measured in one go while the big file still loads and the three failures are reported.
      const m = await waitFor(
        () =>
          program.execute(() => {
            const rect = (e) => {
              const r = e.getBoundingClientRect();
              return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
            };
            return {
              window: [window.innerWidth, window.innerHeight],
              tabBar: rect(document.querySelector('.sheet-tab-bar')),
              corner: rect(document.querySelector('.loading-toasts')),
              toasts: [...document.querySelectorAll('.toast')].map((t) => ({ status: t.dataset.status, ...rect(t) })),
            };
          }),
        {
          until: (m) => m.toasts.length === 4 && m.toasts[0].status === 'loading' && m.toasts.slice(1).every((t) => t.status === 'error'),
          what: 'one loading notice and three failure notices',
          timeoutMs: 60000,
        },
      );
      assert.deepEqual(m.window, [800, 480]);
      assert.ok(m.corner.bottom <= m.tabBar.top, `the notices' corner over the tab bar: ${JSON.stringify(m.corner)}`);
      for (const t of m.toasts) {
        assert.ok(t.bottom <= m.corner.bottom, `a notice outside its corner: ${JSON.stringify(t)}`);
        assert.ok(Math.abs(t.right - m.toasts[0].right) < 1 && t.right > m.window[0] - 16, 'stacked at the right edge');
        assert.ok(t.width <= 300, `notice ${t.width} px wide`);
        assert.ok(t.height <= (t.status === 'loading' ? 36 : 56), `${t.status} notice ${t.height} px high`);
      }
      const stacked = m.toasts.every((t, i) => i === 0 || t.top >= m.toasts[i - 1].bottom);
      assert.ok(stacked, 'one above the other, in list order');
    } finally {
      await program.end();
    }
  });

  it('a dark system colour scheme: sheet view, grid, tabs, dialogs and notices are dark', async () => {
    const file = await writeCsv(shared.dir, 'dark.csv', 50);
    const { program } = await shared.harness.openAndSettle([file], { env: { GTK_THEME: 'Adwaita:dark' } });
    try {
      const colours = () =>
        program.execute(() => {
          const bg = (selector) => {
            // The colour behind an element: its own, or its nearest ancestor's that has one.
            for (let e = document.querySelector(selector); e; e = e.parentElement) {
              const c = getComputedStyle(e).backgroundColor;
              if (c !== 'rgba(0, 0, 0, 0)' && c !== 'transparent') return c;
            }
            return getComputedStyle(document.body).backgroundColor;
          };
          // The grid draws its canvas a frame or two after the page has settled.
          const canvas = document.querySelector('.sheet-grid canvas[data-testid=data-grid-canvas]');
          const cell = canvas?.getContext('2d').getImageData(100 + 150 + 75, 30 + 25 * 3 + 20, 1, 1).data;
          if (!cell || cell[3] === 0) return null;
          return {
            toolbar: bg('.sheet-toolbar'),
            tabBar: bg('.sheet-tab-bar'),
            statusBar: bg('.status-bar'),
            cell: `rgb(${cell[0]}, ${cell[1]}, ${cell[2]})`,
            text: getComputedStyle(document.querySelector('.sheet-range-text')).color,
          };
        });
      const c = await waitFor(colours, { until: (c) => c !== null, what: "the grid's canvas drawn" });
      for (const part of ['toolbar', 'tabBar', 'statusBar', 'cell']) assert.ok(brightness(c[part]) < 100, `${part} ${c[part]}`);
      assert.ok(brightness(c.text) > 150, `text ${c.text}`);

      await program.clickAndWait(button('新しいシートを追加'), (s) => s.dialogs.includes('新しいシートを作成'), {
        what: 'the new-sheet dialog',
        repeatable: true,
      });
      const dialog = await program.execute(() => getComputedStyle(document.querySelector('.modal.show .modal-content')).backgroundColor);
      assert.ok(brightness(dialog) < 100, `dialog ${dialog}`);
      await program.pressKeys(Keys.ESCAPE);
      await program.waitForScreen((s) => s.dialogs.length === 0, 'the dialog closed');

      const folder = path.join(shared.dir, 'dark-folder.csv');
      await mkdir(folder, { recursive: true });
      await dropFiles(program, [folder]);
      await program.waitForScreen((s) => s.toasts.some((t) => t.status === 'error'), 'a failure notice');
      const toast = await program.execute(() => getComputedStyle(document.querySelector('.toast')).backgroundColor);
      assert.ok(brightness(toast) < 100, `notice ${toast}`);
    } finally {
      await program.end();
    }
  });

  it('the welcome screen fits 800 x 600 and the smallest window, 800 x 480, without scrolling', async () => {
    for (const [width, height] of [[800, 600], [800, 480]]) {
      const program = await shared.harness.open([], { width, height });
      try {
        await program.waitForScreen((s) => s.welcome, 'the welcome screen');
        const m = await program.execute(() => ({
          window: [window.innerWidth, window.innerHeight],
          page: document.documentElement.scrollHeight,
          lowest: Math.max(...[...document.querySelectorAll('.welcome-screen *')].map((e) => e.getBoundingClientRect().bottom)),
          cards: [...document.querySelectorAll('.welcome-card')].map((e) => Math.round(e.getBoundingClientRect().height)),
        }));
        assert.deepEqual(m.window, [width, height]);
        assert.ok(m.page <= height, `page ${m.page} px high in a window of ${height}`);
        assert.ok(m.lowest <= height, `content down to ${m.lowest} px in a window of ${height}`);
        for (const card of m.cards) assert.ok(card >= 220, `card ${card} px high`);
      } finally {
        await program.end();
      }
    }
  });
});
