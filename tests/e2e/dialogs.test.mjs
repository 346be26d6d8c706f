// The open and save dialogs, driven with the keyboard as a user would (GTK's
// own dialog: there is no desktop portal under Xvfb).
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { Harness, waitFor, xdotool } from './harness.mjs';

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

  // The dialog windows seen so far: the window of a dialog that just answered may still be on screen for a
  // moment, and keys meant for the next dialog must not go to it.
  const dialogsSeen = new Set();
  const isOpen = async (dialog, title) =>
    (await xdotool(harness.display, 'search', '--onlyvisible', '--name', `^${title}$`).catch(() => '')).split('\n').includes(dialog);

  // Starts the operation from the page, waits for a new dialog titled `title`, gives it the keyboard, types
  // `keys` into it and resolves with the operation's answer. The last key answers the dialog. GTK's file name
  // entry may take a Return for its completion while it still reads the folder, so while the dialog stays
  // open without answering, that key is pressed again: an open dialog takes it again without harm.
  async function withDialog(op, args, title, keys) {
    const answer = program.pageFetch('/shell/' + op, JSON.stringify(args));
    const answered = answer.then(() => true);
    const dialog = await waitFor(
      async () => {
        const found = await xdotool(harness.display, 'search', '--onlyvisible', '--name', `^${title}$`);
        return found.split('\n').find((id) => id && !dialogsSeen.has(id));
      },
      { what: `a new dialog "${title}"` },
    );
    dialogsSeen.add(dialog);
    // --sync returns once the dialog has the keyboard focus; GTK then takes the keys in the order sent.
    await xdotool(harness.display, 'windowfocus', '--sync', dialog);
    for (const [kind, text] of keys.slice(0, -1)) await xdotool(harness.display, kind, text);
    const [kind, text] = keys.at(-1);
    // A busy machine may keep GTK reading the folder for many seconds: the key is given again for up to 45 s.
    const giveUp = Date.now() + 45000;
    for (let presses = 1; ; presses++) {
      await xdotool(harness.display, kind, text);
      if (await Promise.race([answered, new Promise((resolve) => setTimeout(resolve, 1000, false))])) return answer;
      if (!(await isOpen(dialog, title))) return answer;  // closing: its answer is on its way
      if (Date.now() > giveUp) throw new Error(`the dialog "${title}" did not answer ${text}, pressed ${presses} times`);
      await xdotool(harness.display, 'windowfocus', '--sync', dialog);
    }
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
