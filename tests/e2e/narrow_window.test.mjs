// End-to-end tests of the main window at its smallest size, 800 x 480, in the real program: every toolbar
// control in sight and taking its own clicks; the storage-mode dialog's buttons inside the window; the grid's
// scroll bars drawn in the page (the web view's overlay scroll bars were painted over open dialogs); a
// "より大きい" condition whose placeholder and compare choice fit; a removed condition's tooltip gone with its
// button; the new-sheet dialog's help texts without a lone character on a line; the grid's top-left corner
// without a filter mark.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { fixtureDir, removeFixtureDir, writeCsv } from './fixtures.mjs';
import { Harness, waitFor } from './harness.mjs';
import { choose, dialogButton, openColumnSettings, waitForColumnDialog } from './settings_dialog.mjs';

let harness;
let dir;
let program;
before(async () => {
  harness = await Harness.start();
  dir = await fixtureDir();
  const file = await writeCsv(dir, 'narrow.csv', 200, 6);
  ({ program } = await harness.openAndSettle([file], { width: 800, height: 480 }));
});
after(async () => {
  await program?.end();
  await harness?.stop();
  await removeFixtureDir(dir);
});

/**
 * Elements of the page that `selector` finds which are not wholly inside the window, or whose middle shows
 * another element (the element there is neither it, inside it, nor around it alone).
 */
function hiddenOrCovered(selector) {
  return program.execute((sel) => {
    const problems = [];
    for (const el of document.querySelectorAll(sel)) {
      const r = el.getBoundingClientRect();
      const name = el.getAttribute('aria-label') ?? el.textContent.trim();
      if (r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight) {
        problems.push(`${name} outside the window: ${JSON.stringify([r.left, r.top, r.right, r.bottom])}`);
        continue;
      }
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      const wrapsIt = hit !== null && hit.contains(el) && hit.querySelectorAll('button, input, select').length === 1;
      if (hit === null || !(el === hit || el.contains(hit) || wrapsIt)) {
        problems.push(`${name} covered by ${hit?.tagName}.${hit?.className} ${hit?.getAttribute('aria-label') ?? ''}`);
      }
    }
    return problems;
  }, [selector]);
}

/** Pixels of a text as the element draws it, against the room its box gives. */
const textFits = (selector, text) =>
  program.execute(
    (sel, t) => {
      const el = document.querySelector(sel);
      const style = getComputedStyle(el);
      const ctx = document.createElement('canvas').getContext('2d');
      ctx.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const room = el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      return { text: Math.ceil(ctx.measureText(t).width), room };
    },
    [selector, text],
  );

describe('the window at 800 x 480', () => {
  it('shows every toolbar control where a click reaches it', async () => {
    const s = await program.waitForSettled();
    assert.deepEqual(await hiddenOrCovered('.sheet-toolbar button, .sheet-toolbar input'), []);
    assert.equal(s.total, '全 200 件');
    await program.clickAndWait('button[aria-label="高度な機能を使用する"]', (sc) => sc.dialogs.includes('高度な設定'), {
      what: 'the table settings from their button',
    });
    await program.clickAndWait(dialogButton('キャンセル'), (sc) => sc.dialogs.length === 0, { what: 'the dialog closed' });
  });

  it('draws the grid scroll bars in the page, under open dialogs, always shown', async () => {
    const sizes = await program.execute(() => {
      const scroller = document.querySelector('.sheet-grid .dvn-scroller');
      return { right: scroller.offsetWidth - scroller.clientWidth, bottom: scroller.offsetHeight - scroller.clientHeight };
    });
    assert.ok(sizes.right > 0 && sizes.bottom > 0, `scroll bars take room in the page: ${JSON.stringify(sizes)}`);
  });

  it('keeps the storage-mode dialog\'s buttons inside the window', async () => {
    await program.clickAndWait('#custom-toggle-switch', (s) => s.dialogs.includes('動作モード切り替え'), { what: 'the mode dialog' });
    assert.deepEqual(await hiddenOrCovered('.modal.show .modal-footer button'), []);
    await program.clickAndWait(dialogButton('キャンセル'), (s) => s.dialogs.length === 0, { what: 'the mode dialog closed' });
  });

  it('fits a "より大きい" condition; a removed condition\'s tooltip goes with its button', async () => {
    await openColumnSettings(program, 1);
    await program.click(dialogButton('最初の条件を追加'));
    await waitForColumnDialog(program, (d) => d.conditions.length === 1, 'a condition');
    await choose(program, "@aria-label='条件 1の演算子'", 'より大きい', (d) => d.conditions[0].operator === '>', 'より大きい');
    const value = await textFits('.modal.show input[aria-label="条件 1の値"]', '検索値を入力');
    assert.ok(value.text <= value.room, `the placeholder: ${JSON.stringify(value)}`);
    const compare = await textFits('.modal.show select[aria-label="条件 1の比較方法"]', '数値として比較');
    assert.ok(compare.text <= compare.room, `the compare choice: ${JSON.stringify(compare)}`);

    const trash = '.modal.show button[aria-label="条件 1を削除"]';
    assert.equal(await program.execute((sel) => document.querySelector(sel).hasAttribute('title'), [trash]), false);
    const r = await program.rectOf(trash);
    const middle = [r.x + r.width / 2, r.y + r.height / 2];
    await program.pointer([{ move: [middle[0] - 1, middle[1]] }, { move: middle }]);
    await program.waitForScreen((s) => s.tooltips.includes('条件 1を削除'), 'the tooltip of the remove button');
    // (Each gesture starts from the window's corner: the click moves to the button again.)
    await program.pointer([{ move: middle }, { down: true }, { up: true }]);
    const s = await program.waitForScreen((sc) => sc.tooltips.length === 0, 'the tooltip gone with its button');
    assert.ok(s.dialogs.length === 1);
    await waitForColumnDialog(program, (d) => d.conditions.length === 0, 'no condition left');
    await program.click(dialogButton('キャンセル'));
    await program.waitForScreen((sc) => sc.dialogs.length === 0, 'the dialog closed');
  });

  it('wraps the new-sheet dialog\'s help texts without a lone character on a line', async () => {
    await program.clickAndWait('button[aria-label="新しいシートを追加"]', (s) => s.dialogs.includes('新しいシートを作成'), {
      what: 'the new-sheet dialog',
    });
    // Lines by where the characters' boxes start (a line begins where a box starts left of the one before),
    // once the page's fonts are in (a late font moves the breaks) and two looks agree.
    const measure = () =>
      program.execute(() =>
        document.fonts.status !== 'loaded'
          ? null
          : [...document.querySelectorAll('.modal.show .form-text')].map((el) => {
              const node = el.firstChild;
              const counts = [0];
              let left = -Infinity;
              for (let i = 0; i < node.length; i++) {
                const range = document.createRange();
                range.setStart(node, i);
                range.setEnd(node, i + 1);
                const box = range.getBoundingClientRect();
                if (box.left < left) counts.push(0);
                counts[counts.length - 1]++;
                left = box.left;
              }
              return counts;
            }),
      );
    let previous = null;
    const lines = await waitFor(
      async () => {
        const now = JSON.stringify(await measure());
        const stable = now === previous;
        previous = now;
        return stable ? JSON.parse(now) : null;
      },
      { until: (l) => l !== null && l.length === 2, what: 'the help texts laid out' },
    );
    for (const counts of lines) assert.ok(Math.min(...counts) > 1, `characters per line: ${JSON.stringify(lines)}`);
    await program.clickAndWait(dialogButton('キャンセル'), (s) => s.dialogs.length === 0, { what: 'the dialog closed' });
  });

  it('leaves the top-left corner of the grid without a filter mark', async () => {
    // The headers are drawn on the canvas after the cells' one; the corner is the row headers' 100 x 30 px.
    const colours = await program.execute(() => {
      const canvas = document.querySelector('.sheet-grid canvas[data-testid=data-grid-canvas] + canvas');
      const scale = canvas.width / canvas.getBoundingClientRect().width;
      const pixels = canvas.getContext('2d').getImageData(2 * scale, 2 * scale, 95 * scale, 25 * scale).data;
      const seen = new Set();
      for (let i = 0; i < pixels.length; i += 4) seen.add(`${pixels[i]},${pixels[i + 1]},${pixels[i + 2]}`);
      return [...seen];
    });
    assert.equal(colours.length, 1, `colours in the corner: ${colours.slice(0, 5).join(' ')}`);
  });
});
