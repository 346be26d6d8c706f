// End-to-end tests of the sheet tabs in the real program (WebKitWebDriver under Xvfb): tabs follow the order
// in which paths were given (command line, drop, a selection of several files in the file dialog) whatever
// order the core's answers take, the first is active; the tab bar's open-file button, the keys that switch
// sheets and walk the tabs; and each sheet keeps its page, page size, scroll position and column widths when
// the user switches away and back.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { dropFiles, fixtureDir, removeFixtureDir, writeCsv } from './fixtures.mjs';
import { Harness, Keys, requireTools, waitFor, xdotool } from './harness.mjs';

let harness;
let dir;
before(async () => {
  await requireTools('xdotool');
  harness = await Harness.start();
  dir = await fixtureDir();
});
after(async () => {
  await harness?.stop();
  await removeFixtureDir(dir);
});

const button = (name) => `button[aria-label="${name}"]`;

/** The id of the visible file dialog, or undefined while there is none. */
const fileDialog = async () =>
  (await xdotool(harness.display, 'search', '--onlyvisible', '--name', '^ファイルを開く$').catch(() => '')).split('\n').find(Boolean);
const tab = (name) => `[role=tab][aria-label="${name}"]`;
const names = (s) => s.tabs.map((t) => t.name);
const activeTab = (s) => s.tabs.filter((t) => t.active).map((t) => t.name);

/**
 * Makes the page hold back the answers of the next `count` invoke_open calls and hand them over in reverse
 * order once all are in, so the sheets' table names arrive last-first; records the open dialog's answer.
 */
function answerOpensInReverse(program, count) {
  return program.execute((n) => {
    const realFetch = window.fetch.bind(window);
    const held = [];
    window.__dialogAnswer = null;
    window.fetch = async (url, init) => {
      const response = await realFetch(url, init);
      if (url === '/shell/open_dialog') window.__dialogAnswer = JSON.parse(await response.clone().text());
      if (url !== '/ipc/invoke_open' || held.length >= n) return response;
      return new Promise((resolve) => {
        held.push(() => resolve(response));
        if (held.length === n) [...held].reverse().forEach((release) => release());
      });
    };
  }, [count]);
}

describe('sheet tabs in the real program', () => {
  it('sheets from the command line come in the order of the paths, the first one active', async () => {
    // Not in name order, and of different sizes, so neither the names nor the loading times give the order.
    const order = ['delta.csv', 'bravo.csv', 'foxtrot.csv', 'alpha.csv', 'echo.csv', 'charlie.csv'];
    const files = [];
    for (const [i, name] of order.entries()) files.push(await writeCsv(dir, name, 10 + ((i * 7919) % 5) * 400));
    const { program, screen } = await harness.openAndSettle(files);
    try {
      assert.deepEqual(names(screen), order);
      assert.deepEqual(activeTab(screen), ['delta.csv']);
    } finally {
      await program.end();
    }
  });

  it('dropped files come in the order given even when the answers arrive last-first; a later drop leaves the active sheet', async () => {
    const files = await Promise.all(['drop-c.csv', 'drop-a.csv', 'drop-b.csv'].map((name) => writeCsv(dir, name, 20)));
    const program = await harness.open();
    try {
      await answerOpensInReverse(program, 3);
      await dropFiles(program, files);
      let s = await program.waitForScreen((s) => s.tabs.length === 3 && s.settled, 'three dropped sheets');
      assert.deepEqual(names(s), ['drop-c.csv', 'drop-a.csv', 'drop-b.csv']);
      assert.deepEqual(activeTab(s), ['drop-c.csv']);

      const more = await Promise.all(['more-2.csv', 'more-1.csv'].map((name) => writeCsv(dir, name, 5)));
      await answerOpensInReverse(program, 2);
      await dropFiles(program, more);
      s = await program.waitForScreen((s) => s.tabs.length === 5 && s.settled, 'two more sheets');
      assert.deepEqual(names(s).slice(3), ['more-2.csv', 'more-1.csv']);
      assert.deepEqual(activeTab(s), ['drop-c.csv']);
    } finally {
      await program.end();
    }
  });

  it('"ファイルを開く" in the tab bar: several files chosen in the dialog come in the order it gives them', async () => {
    const folder = await fixtureDir();
    try {
      // No two names start alike: GTK's location entry would complete a common start into the folder's path.
      for (const name of ['bravo.csv', 'charlie.csv', 'alpha.csv']) await writeCsv(folder, name, 8);
      const first = await writeCsv(dir, 'first.csv', 3);
      const { program } = await harness.openAndSettle([first]);
      try {
        await answerOpensInReverse(program, 3);
        await program.waitForSettled();
        await program.click(button('ファイルを開く'));
        const dialog = await waitFor(fileDialog, { what: 'the file dialog' });
        await xdotool(harness.display, 'windowfocus', '--sync', dialog);
        await xdotool(harness.display, 'key', 'ctrl+l');
        await xdotool(harness.display, 'type', folder + '/');
        await xdotool(harness.display, 'key', 'Return');
        // Select every file of the folder and open them. GTK reads the folder in the background: until the
        // page has the dialog's answer, the keys are given again (the dialog's window may be gone by then, and
        // a search for it may fail on a busy display, so only the answer says the dialog is done).
        const answered = () => program.execute(() => window.__dialogAnswer);
        // On a busy machine GTK may take many seconds to list the folder; keys given before that select nothing.
        let answer = null;
        const giveUp = Date.now() + 45000;
        while (answer === null && Date.now() < giveUp) {
          try {
            await xdotool(harness.display, 'windowfocus', '--sync', dialog);
            await xdotool(harness.display, 'key', 'ctrl+a');
            await xdotool(harness.display, 'key', 'alt+o');
          } catch {
            // The dialog has closed: its answer is on its way.
          }
          answer = await waitFor(answered, { until: (a) => a !== null, what: "the dialog's answer", timeoutMs: 3000 }).catch(() => null);
        }
        answer ??= await waitFor(answered, { until: (a) => a !== null, what: "the dialog's answer" });
        assert.equal(answer.length, 3, JSON.stringify(answer));
        const chosen = answer.map((p) => p.split('/').pop());
        const s = await program.waitForScreen((s) => s.tabs.length === 4 && s.settled, 'the chosen files as sheets');
        assert.deepEqual(names(s), ['first.csv', ...chosen]);
        assert.deepEqual(activeTab(s), ['first.csv']);
      } finally {
        await program.end();
      }
    } finally {
      await removeFixtureDir(folder);
    }
  });

  it('keys: Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown/PageUp go round the sheets; arrows walk the focused tabs; Ctrl+O opens the dialog', async () => {
    const files = await Promise.all(['k1.csv', 'k2.csv', 'k3.csv'].map((name) => writeCsv(dir, name, 30)));
    const { program } = await harness.openAndSettle(files);
    try {
      const steps = [
        [[Keys.CONTROL, Keys.TAB], 'k2.csv'],
        [[Keys.CONTROL, Keys.TAB], 'k3.csv'],
        [[Keys.CONTROL, Keys.TAB], 'k1.csv'],
        [[Keys.CONTROL, Keys.SHIFT, Keys.TAB], 'k3.csv'],
        [[Keys.CONTROL, Keys.PAGE_UP], 'k2.csv'],
        [[Keys.CONTROL, Keys.PAGE_DOWN], 'k3.csv'],
      ];
      for (const [keys, active] of steps) {
        await program.waitForSettled();
        await program.pressKeys(...keys);
        await program.waitForScreen((s) => s.tabs.find((t) => t.active)?.name === active && s.settled, `${active} after the keys`);
      }

      // The active tab takes the keyboard focus (a click here, Tab from the tab bar's buttons below); Left and
      // Right then choose the neighbouring sheets and the focus goes with them. The active tab is the strip's
      // one stop of the Tab key, right after the tab bar's buttons.
      await program.clickAndWait(tab('k1.csv'), (s) => s.tabs[0].active, { what: 'k1.csv chosen', repeatable: true });
      await program.waitForSettled();
      await program.pressKeys(Keys.ARROW_RIGHT);
      let s = await program.waitForScreen((s) => s.tabs[1].active && s.focused === 'k2.csv' && s.settled, 'k2.csv by the Right key');
      await program.pressKeys(Keys.SHIFT, Keys.TAB);
      s = await program.waitForScreen((s) => s.focused === 'シート切り替え', 'the sheet switcher reached with Shift+Tab');
      await program.pressKeys(Keys.TAB);
      await program.waitForScreen((s) => s.focused === 'k2.csv', 'back on the active tab with Tab');
      await program.pressKeys(Keys.ARROW_LEFT);
      await program.waitForScreen((s) => s.tabs[0].active && s.focused === 'k1.csv' && s.settled, 'k1.csv by the Left key');

      // Ctrl+O: the same file dialog as the welcome screen's button.
      await program.pressKeys(Keys.CONTROL, 'o');
      const dialog = await waitFor(fileDialog, { what: 'the file dialog opened by Ctrl+O' });
      await xdotool(harness.display, 'windowfocus', '--sync', dialog);
      await xdotool(harness.display, 'key', 'Escape');
      await waitFor(async () => (await fileDialog()) === undefined, { what: 'the cancelled dialog to close' });
      s = await program.screen();
      assert.equal(s.tabs.length, 3);
    } finally {
      await program.end();
    }
  });

  it('each sheet keeps its page, page size, scroll position and column widths across tab switches', async () => {
    const files = [await writeCsv(dir, 'place-1.csv', 2500), await writeCsv(dir, 'place-2.csv', 40)];
    const { program } = await harness.openAndSettle(files);
    try {
      await program.clickAndWait('button[aria-label^="表示件数を変更する"]', (s) => s.menu.includes('500 件'), {
        what: 'the page size menu',
        repeatable: true,
      });
      await program.clickAndWait(
        { xpath: "//a[contains(@class,'dropdown-item') and normalize-space(.)='500 件']" },
        (s) => s.range === '1-500件' && s.settled,
        { what: '500 rows a page' },
      );
      await program.clickAndWait(button('次のページを表示する'), (s) => s.range === '501-1,000件' && s.settled, {
        what: 'the second page',
      });
      await program.execute(() => {
        document.querySelector('.sheet-grid .dvn-scroller').scrollTop = 2000;
      });
      const left = await program.waitForScreen((s) => s.scroll?.top === 2000, 'the grid scrolled down');
      // A drag on the border between the headers of A and B (grabbed 1 px inside A, whose header starts after
      // the 100 px row headers) makes A 210 px wide.
      const canvas = await waitFor(() => program.rectOf('.sheet-grid canvas[data-testid=data-grid-canvas]'), {
        until: (r) => r !== null && r.width > 0,
        what: "the grid's canvas",
      });
      const border = { x: canvas.x + 100 + 149, y: canvas.y + 15 };
      await program.pointer([{ move: [border.x, border.y] }, { down: true }, { move: [border.x + 30, border.y] }, { move: [border.x + 61, border.y] }, { up: true }]);
      await program.waitForScreen((s) => s.columnWidths?.[0] === 210, 'column A 210 px wide');

      await program.clickAndWait(tab('place-2.csv'), (s) => s.tabs[1].active && s.settled && s.range === '1-40件', {
        what: 'the other sheet, from its first row',
        repeatable: true,
      });
      const back = await program.clickAndWait(tab('place-1.csv'), (s) => s.tabs[0].active && s.settled && s.range === '501-1,000件', {
        what: 'the first sheet again',
        repeatable: true,
      });
      assert.equal(back.pageSize, '500 件');
      assert.equal(back.view.pageOffset, 500);
      const s = await program.waitForScreen((s) => s.scroll?.top === left.scroll.top, 'the scroll position it had');
      assert.equal(s.columnWidths[0], 210);
    } finally {
      await program.end();
    }
  });
});
