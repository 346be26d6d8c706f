// The open and save dialogs, driven with the keyboard as a user would (GTK's
// own dialog: there is no desktop portal under Xvfb).
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { Harness, waitFor, xdotool } from './harness.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('file dialogs', () => {
  let harness;
  let program;
  let workDir;

  before(async () => {
    workDir = await mkdtemp(path.join(tmpdir(), 'sheetlark-dialog-'));
    harness = await Harness.start();
    program = await harness.launch();
    await program.waitForPage();
  });
  after(async () => {
    await harness?.stop();
    if (workDir) await rm(workDir, { recursive: true, force: true });
  });

  // Starts the operation from the page, waits for the dialog titled `title`,
  // types `keys` into it and resolves with the operation's answer.
  async function withDialog(op, args, title, keys) {
    const answer = program.pageFetch('/shell/' + op, JSON.stringify(args));
    const dialog = await waitFor(
      async () => (await xdotool(harness.display, 'search', '--onlyvisible', '--name', `^${title}$`)).trim() || undefined,
      { what: `the dialog "${title}"` },
    );
    await sleep(300);  // let it settle before typing
    await xdotool(harness.display, 'windowfocus', '--sync', dialog);
    for (const [kind, text] of keys) {
      await xdotool(harness.display, kind, text);
      await sleep(150);
    }
    return answer;
  }

  const json = (answer) => [answer.status, JSON.parse(answer.body)];

  it('open dialog: one path, a list when several are allowed, null when cancelled', async () => {
    const file = path.join(workDir, 'pick me.csv');
    await writeFile(file, 'a,b\n');
    const typeFile = [['key', 'ctrl+l'], ['type', file], ['key', 'Return']];
    const filters = [{ name: 'CSVファイル', extensions: ['csv'] }, { name: 'すべてのファイル', extensions: ['*'] }];

    assert.deepEqual(json(await withDialog('open_dialog', { multiple: true, filters }, 'ファイルを開く', typeFile)), [200, [file]]);
    assert.deepEqual(json(await withDialog('open_dialog', { multiple: false, filters }, 'ファイルを開く', typeFile)), [200, file]);
    assert.deepEqual(json(await withDialog('open_dialog', { multiple: false, filters }, 'ファイルを開く', [['key', 'Escape']])), [200, null]);
  });

  it('save dialog starts at the default path', async () => {
    const target = path.join(workDir, 'out.csv');
    const answer = await withDialog('save_dialog', { defaultPath: target, filters: [] }, '名前を付けて保存', [['key', 'Return']]);
    assert.deepEqual(json(answer), [200, target]);
  });
});
