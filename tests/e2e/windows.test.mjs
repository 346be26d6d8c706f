// A second window: its page, the main-window-only grant, events reaching
// every window, and the end of the program with its last window.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { Harness, waitFor } from './harness.mjs';

describe('windows', () => {
  let harness;
  let program;
  let mainHandle;
  let consoleHandle;

  before(async () => {
    harness = await Harness.start();
    program = await harness.launch();
    await program.waitForPage();
    mainHandle = await program.currentWindow();
  });
  after(() => harness?.stop());

  const inWindow = async (handle, work) => {
    await program.switchToWindow(handle);
    return work();
  };

  it('opens a second window on the same origin from the main window', async () => {
    const window = { label: 'editor-sql', url: '/editor/sql', width: 900, height: 700, title: 'SQL' };
    const created = await program.pageFetch('/shell/create_window', JSON.stringify(window));
    assert.deepEqual([created.status, created.body], [200, 'null']);
    const again = await program.pageFetch('/shell/create_window', JSON.stringify(window));
    assert.equal(again.status, 400);

    const handles = await waitFor(async () => {
      const list = await program.windowHandles();
      return list.length === 2 ? list : undefined;
    }, { what: 'the second window' });
    consoleHandle = handles.find((h) => h !== mainHandle);

    const listed = await program.pageFetch('/shell/list_windows', '{}');
    assert.deepEqual(JSON.parse(listed.body), [{ label: 'main' }, { label: 'editor-sql' }]);

    await inWindow(consoleHandle, async () => {
      const where = await waitFor(async () => {
        const href = await program.execute('return document.readyState === "complete" && location.href');
        return href || undefined;
      }, { what: 'the second page to load' });
      assert.equal(where, 'sheetlark://app/editor/sql');
      assert.deepEqual(await program.execute('return [window.innerWidth, window.innerHeight]'), [900, 700]);
    });
  });

  it('grants shell operations to the main window only; commands to every window', async () => {
    await inWindow(consoleHandle, async () => {
      for (const op of ['version', 'list_windows', 'set_title']) {
        const answer = await program.pageFetch('/shell/' + op, '{"title":"x"}');
        assert.equal(answer.status, 403, op);
      }
      const command = await program.pageFetch('/ipc/invoke_init', '{}');
      assert.equal(command.status, 400);
      assert.equal(JSON.parse(command.body), '引数にファイルパスを指定してください');
    });
    await program.switchToWindow(mainHandle);
    const focus = await program.pageFetch('/shell/focus_window', '{"label":"editor-sql"}');
    assert.equal(focus.status, 200);
  });

  it('delivers an event from a worker to every window', async () => {
    const listen = `window.__emitOpen = [];
      window.addEventListener('emit-open', (e) => window.__emitOpen.push(e.detail));`;
    await inWindow(consoleHandle, () => program.execute(listen));
    await inWindow(mainHandle, () => program.execute(listen));

    // invoke_create_sheet answers the new table's name and sends emit-open
    // with it from its worker thread once the sheet is made.
    const answer = await program.pageFetch('/ipc/invoke_create_sheet', '{"column":1,"record":1}');
    assert.equal(answer.status, 200, answer.body);
    const table = JSON.parse(answer.body);
    for (const handle of [mainHandle, consoleHandle]) {
      await inWindow(handle, () =>
        waitFor(async () => (await program.execute('return window.__emitOpen')).includes(table), {
          what: 'emit-open in every window',
        }),
      );
    }
  });

  it('keeps running while a window is open and exits with status 0 after the last', async () => {
    await program.switchToWindow(mainHandle);
    assert.deepEqual(await program.closeWindow(), [consoleHandle]);
    // The window that is left answering a command shows the program went on after the close.
    await program.switchToWindow(consoleHandle);
    const answer = await program.pageFetch('/ipc/invoke_init', '{}');
    assert.equal(answer.status, 400, 'the window left did not answer');
    assert.ok(await program.isRunning(), 'the program ended with a window still open');

    await program.closeWindow().catch(() => {});  // the driver may already see the program gone
    assert.equal(await program.exitStatus(), 0);
  });
});
