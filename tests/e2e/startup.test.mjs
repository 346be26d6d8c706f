// Start-up and the main window: the page from the packed resources, its
// title, and the resource lookup seen from the page.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { projectVersion } from '../../scripts/project_version.mjs';
import { Harness, waitFor, windowNames, xdotool } from './harness.mjs';

const title = `Sheetlark v${projectVersion()}`;

describe('main window', () => {
  let harness;
  let program;

  before(async () => {
    harness = await Harness.start();
    program = await harness.launch();
  });
  after(() => harness?.stop());

  it('shows the page at the inner size of 800 x 600 and the UI sets the window title', async () => {
    await waitFor(async () => (await program.title()) === title, { what: 'the page title' });
    assert.deepEqual(await program.execute('return [window.innerWidth, window.innerHeight]'), [800, 600]);
    assert.equal(await program.execute('return location.origin + location.pathname'), 'sheetlark://app/');
    await waitFor(async () => (await windowNames(harness.display)).includes(title), {
      what: 'the window title set by the page',
    });
  });

  it('cannot be made smaller than 800 x 480 and can be enlarged', async () => {
    const window = (await xdotool(harness.display, 'search', '--onlyvisible', '--name', `^${title}$`)).trim();
    assert.match(window, /^\d+$/);
    const innerSize = () => program.execute('return [window.innerWidth, window.innerHeight]');
    const resizeTo = async (width, height, expected) => {
      await xdotool(harness.display, 'windowsize', window, String(width), String(height));
      await waitFor(async () => JSON.stringify(await innerSize()) === JSON.stringify(expected), {
        what: `an inner size of ${expected.join(' x ')}`,
        timeoutMs: 3000,
      });
    };
    await resizeTo(500, 300, [800, 480]);
    await resizeTo(1100, 800, [1100, 800]);
    await resizeTo(800, 600, [800, 600]);
  });

  it('shows the welcome screen', async () => {
    const text = () => program.execute('return document.body.innerText');
    await waitFor(async () => (await text()).trim() !== '', { what: 'the page to draw' });
    assert.ok(!(await text()).startsWith('stand-in page'), 'built with the stand-in page: these tests need the real UI');
    await waitFor(async () => (await text()).includes('CSVファイルを簡単に操作できる「現実的CSVエディタ」ツール'), {
      what: 'the welcome screen',
    });
    const shown = await text();
    for (const part of ['Sheetlark', 'ファイルを選択', 'ファイルを開く', 'ドラッグ&ドロップ']) assert.ok(shown.includes(part), part);
  });

  it('answers every path without a file of its own with the index page, and files with their type', async () => {
    const index = await program.pageFetch('/', null, 'GET');
    assert.equal(index.status, 200);
    assert.equal(index.type, 'text/html; charset=utf-8');
    assert.match(index.body, /<div id="root"><\/div>/);

    for (const route of ['/editor/sql', '/index', '/no/such/file.js', '/?from=test']) {
      const answer = await program.pageFetch(route, null, 'GET');
      assert.equal(answer.status, 200, route);
      assert.equal(answer.body, index.body, route);
    }

    const icon = await program.pageFetch('/favicon.png', null, 'GET');
    assert.deepEqual([icon.status, icon.type], [200, 'image/png']);

    // The module script and style sheet the index page names.
    const script = index.body.match(/<script[^>]*src="([^"]+)"/)[1];
    const style = index.body.match(/<link[^>]*rel="stylesheet"[^>]*href="([^"]+)"/)[1];
    const scriptAnswer = await program.pageFetch(script, null, 'GET');
    const styleAnswer = await program.pageFetch(style, null, 'GET');
    assert.deepEqual([scriptAnswer.status, scriptAnswer.type], [200, 'text/javascript; charset=utf-8']);
    assert.deepEqual([styleAnswer.status, styleAnswer.type], [200, 'text/css; charset=utf-8']);
    assert.notEqual(scriptAnswer.body, index.body);
  });

  it('keeps the page on the program origin', async () => {
    // A navigation the shell lets through stops the page's requests as the new document starts to load, so
    // a command sent after the navigation gets its answer only when the navigation was refused.
    const answer = await program.executeAsync(`const done = arguments[0];
      location.href = 'file:///etc/hostname';
      setTimeout(() => fetch('/ipc/invoke_init', { method: 'POST', body: '{}' })
        .then((r) => done({ status: r.status, origin: location.origin }), (e) => done({ error: String(e) })));`);
    assert.deepEqual(answer, { status: 400, origin: 'sheetlark://app' });
    assert.equal(await program.execute('return location.origin'), 'sheetlark://app');
  });
});
