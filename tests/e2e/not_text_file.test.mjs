// End-to-end test of a file that is not text, in the real program: an archive given on the command line
// asks before it is loaded ("テキストファイルではないようです"); cancelled, no sheet is made; dropped again and
// loaded anyway, it becomes a sheet. A UTF-16 file beside it, NUL bytes and all, loads without a question.

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import { gzipSync } from 'node:zlib';
import { dropFiles } from './fixtures.mjs';
import { harnessForFile } from './harness.mjs';
import { gridShowsPage } from './settings_dialog.mjs';

const shared = harnessForFile();

const QUESTION = 'テキストファイルではないようです';
const modalButton = (text) => ({ xpath: `//div[contains(@class,'modal') and contains(@class,'show')]//button[normalize-space(.)='${text}']` });
/** The file the question is about. */
const questionFor = (program) =>
  program.execute(() => document.querySelector('[data-testid=not-text-file-name]')?.textContent ?? null);

describe('a file that is not text', () => {
  it('asks first: cancelled, no sheet; loaded anyway, a sheet; UTF-16 is never asked about', async () => {
    const archive = path.join(shared.dir, 'data.tgz');
    await writeFile(archive, gzipSync(Buffer.from('a,b\n'.repeat(5000) + Math.random())));
    const wide = path.join(shared.dir, 'wide.csv');
    await writeFile(wide, Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('名前,数\r\nりんご,3\r\n', 'utf16le')]));
    const program = await shared.harness.open([archive, wide]);
    try {
      let s = await program.waitForScreen(
        (sc) => sc.dialogs.includes(QUESTION) && sc.tabs.length === 1 && sc.tabs[0].status === 'loaded',
        'the question about the archive, and the UTF-16 sheet',
      );
      assert.deepEqual(s.tabs.map((t) => t.name), ['wide.csv']);
      assert.equal(await questionFor(program), 'data.tgz');
      s = await program.clickAndWait(modalButton('キャンセル'), (sc) => sc.dialogs.length === 0 && gridShowsPage(sc), {
        what: 'the question cancelled',
      });
      assert.deepEqual(s.tabs.map((t) => t.name), ['wide.csv']);
      assert.deepEqual(s.firstRows[0], ['名前', '数']);

      await dropFiles(program, [archive]);
      await program.waitForScreen((sc) => sc.dialogs.includes(QUESTION), 'the question again');
      s = await program.clickAndWait(
        modalButton('このまま読み込む'),
        (sc) => sc.dialogs.length === 0 && sc.tabs.length === 2 && sc.tabs[1].status === 'loaded',
        { what: 'the archive loaded anyway' },
      );
      assert.deepEqual(s.tabs.map((t) => t.name), ['wide.csv', 'data.tgz']);
    } finally {
      await program.end();
    }
  });
});
