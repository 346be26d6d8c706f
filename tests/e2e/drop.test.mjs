// Files dropped from outside: the main window's page gets their paths as the
// "file-drop" event, never the drop itself, and no window leaves the program
// origin to show a dropped file.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { Harness, requireTools, runTool, waitFor } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

// Built on the fly: it needs only the GTK headers the program needs too.
async function buildDragSource(dir) {
  const flags = (await runTool('pkg-config', ['--cflags', '--libs', 'gtk+-3.0'])).trim().split(/\s+/);
  const output = path.join(dir, 'drag_source');
  await runTool('cc', [path.join(here, 'helpers/drag_source.c'), '-o', output, ...flags]);
  return output;
}

/** Starts the drag source; `next(test, what)` waits for a line of its report after those already read. */
function startDragSource(program, files, env) {
  const source = spawn(program, files, { env, stdio: ['ignore', 'pipe', 'ignore'] });
  const lines = [];
  let partial = '';
  source.stdout.on('data', (chunk) => {
    const parts = (partial + chunk).split('\n');
    partial = parts.pop();
    lines.push(...parts);
  });
  let read = 0;
  const next = async (test, what) => {
    // A time-out shows the lines written since the step before as the last value.
    const unread = await waitFor(
      () => {
        if (source.exitCode !== null) throw new Error(`the drag source exited with ${source.exitCode}`);
        return lines.slice(read);
      },
      { until: (written) => written.some(test), what },
    );
    read += unread.findIndex(test) + 1;
    return unread.find(test);
  };
  return { next, kill: () => source.kill() };
}

describe('file drops', () => {
  let harness;
  let program;
  let workDir;
  let dragSource;

  before(async () => {
    await requireTools('cc', 'pkg-config', 'xdotool');
    workDir = await mkdtemp(path.join(tmpdir(), 'sheetlark-drop-'));
    dragSource = await buildDragSource(workDir);
    harness = await Harness.start();
    program = await harness.launch();
    await program.waitForPage();
  });
  after(async () => {
    await harness?.stop();
    if (workDir) await rm(workDir, { recursive: true, force: true });
  });

  // Drags the files from the drag source (at 1000,100) onto (400,300), where
  // every window of the program lies: there is no window manager to move them.
  // Each step waits for the drag source to report the one before.
  async function dropFiles(files) {
    const env = { ...process.env, DISPLAY: harness.display };
    const source = startDragSource(dragSource, files, env);
    const xdotool = (...args) => runTool('xdotool', args.map(String), { env });
    try {
      await source.next((line) => line === 'ready', 'the drag source window');
      await xdotool('mousemove', 1100, 200);
      await xdotool('mousedown', 1);
      await xdotool('mousemove', 1090, 210);
      await source.next((line) => line === 'begin', 'the drag to begin');
      for (const [x, y] of [[1050, 230], [900, 260], [700, 280], [450, 300], [400, 300]]) await xdotool('mousemove', x, y);
      await source.next((line) => /^action [1-9]/.test(line), 'the window under the pointer to take the drag');
      await xdotool('mouseup', 1);
      await source.next((line) => line === 'end', 'the drag to end');
    } finally {
      source.kill();
    }
  }

  const recordDrops = `window.__fileDrops = []; window.__domDrops = 0; window.__dragEnters = 0;
    window.addEventListener('file-drop', (e) => window.__fileDrops.push(e.detail));
    window.addEventListener('drop', () => window.__domDrops++, true);
    window.addEventListener('dragenter', () => window.__dragEnters++, true);`;
  const dropsSeen = 'return [window.__fileDrops, window.__domDrops, location.href, window.__dragEnters]';

  it('reports the absolute paths to the main window only as file-drop', async () => {
    await program.execute(recordDrops);
    const files = [path.join(workDir, 'a b.csv'), path.join(workDir, 'データ.csv')];
    await dropFiles(files);
    const [fileDrops, domDrops, href] = await waitFor(async () => {
      const seen = await program.execute(dropsSeen);
      return seen[0].length > 0 ? seen : undefined;
    }, { what: 'the file-drop event' });
    assert.deepEqual(fileDrops, [files]);
    assert.equal(domDrops, 0);
    assert.equal(href, 'sheetlark://app/');
  });

  it('keeps any other window on its page when a file is dropped on it', async () => {
    const mainHandle = await program.currentWindow();
    const window = { label: 'editor-sql', url: '/editor/sql', width: 800, height: 600, title: 'SQL' };
    assert.equal((await program.pageFetch('/shell/create_window', JSON.stringify(window))).status, 200);
    const other = (await waitFor(async () => {
      const handles = await program.windowHandles();
      return handles.length === 2 ? handles : undefined;
    }, { what: 'the second window' })).find((h) => h !== mainHandle);
    await program.execute(recordDrops);
    await program.switchToWindow(other);
    await waitFor(async () => (await program.execute('return document.readyState')) === 'complete', {
      what: 'the second page',
    });
    await program.execute(recordDrops);

    await dropFiles([path.join(workDir, 'b.csv')]);
    // The drag is over; a navigation to the dropped file the shell let through would stop the page's
    // requests, so the answer of a later command shows the page was kept.
    const later = await program.pageFetch('/ipc/invoke_init', '{}');
    assert.equal(later.status, 400, 'the page lost a request after the drop');
    const [fileDrops, , href, dragEnters] = await program.execute(dropsSeen);
    assert.ok(dragEnters > 0, 'the drag never reached the second window');
    assert.deepEqual(fileDrops, []);
    assert.equal(href, 'sheetlark://app/editor/sql');
    await program.switchToWindow(mainHandle);
    assert.deepEqual((await program.execute(dropsSeen))[0], []);
  });
});
