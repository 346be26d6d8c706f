// End-to-end tests of the export in the real program (WebKitWebDriver under Xvfb): the export dialog's
// choices (each encoding, BOM on and off, each line ending, quoting on and off, line-break escaping, every
// row or the page on screen) written to the file picked in the save dialog and read back byte for byte; the
// notice while a file is written; a cancelled save dialog; exports that fail in the core and say why.
//
// The save dialog is answered in the page (its request is recorded and a path handed back), so one program
// session runs every case; the storage-switch tests drive the real GTK dialog.

import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';
import { answerSaveDialogs, choose, exportState, exportWith, openDialog, waitForExports } from './export_flow.mjs';
import { harnessForFile, waitFor } from './harness.mjs';
import {
  apply,
  choose as chooseOption,
  dialogButton as settingsButton,
  openColumnSettings,
  typeInto,
  waitForColumnDialog,
} from './settings_dialog.mjs';

// The WHATWG reference encoders come with the UI's dev dependencies (npm ci).
const { createMultibyteEncoder } = await import('@exodus/bytes/multi-byte.js');

const shared = harnessForFile();

const button = (name) => `button[aria-label="${name}"]`;
const dialogButton = (text) => ({ xpath: `//div[contains(@class,'export-dialog')]//button[normalize-space(.)='${text}']` });

// The sheet: quotes, commas, a line break, an empty cell, Japanese text and a character Shift_JIS and EUC-JP
// cannot hold in its first rows, then plain rows; 2,500 rows, so the second page is rows 1,001 to 2,000.
const ROWS = [
  ['a,b', 'say "hi"', 'あ日本😀'],
  ['line1\nline2', '', 'x'],
  ...Array.from({ length: 2498 }, (_, i) => [`r${i + 3}`, String(i + 3), `v${i + 3}`]),
];

const csvField = (v) => (/[",\r\n]/.test(v) ? `"${v.replaceAll('"', '""')}"` : v);

const encoders = {
  'Shift-JIS': createMultibyteEncoder('shift_jis', { mode: 'fatal' }),
  'EUC-JP': createMultibyteEncoder('euc-jp', { mode: 'fatal' }),
};
const LINE_ENDINGS = { '\\r\\n': '\r\n', '\\n': '\n', '\\r': '\r' };

/** Text in the output encoding; what the encoding cannot hold becomes a decimal character reference. */
function encode(text, encoding) {
  if (encoding === 'UTF-8') return Buffer.from(text, 'utf8');
  const parts = [];
  for (const ch of text) {
    if (ch.charCodeAt(0) < 0x80) parts.push(Buffer.from(ch, 'latin1'));
    else {
      try {
        parts.push(Buffer.from(encoders[encoding](ch)));
      } catch {
        parts.push(Buffer.from(`&#${ch.codePointAt(0)};`, 'latin1'));
      }
    }
  }
  return Buffer.concat(parts);
}

/**
 * The file the export should write for `rows`: a value is quoted when every value is, and also when it holds
 * a comma, a quote or a line break (so the file reads back as the same fields).
 */
function expectedFile(rows, { encoding, bom, quoteAll, escapeNewline, lineEnding }) {
  const field = (value) => {
    const v = escapeNewline ? value.replace(/\r\n|\r|\n/g, '\\n') : value;
    return quoteAll || /[",\r\n]/.test(v) ? `"${v.replaceAll('"', '""')}"` : v;
  };
  const text = rows.map((row) => row.map(field).join(',') + LINE_ENDINGS[lineEnding]).join('');
  const head = encoding === 'UTF-8' && bom ? Buffer.from([0xef, 0xbb, 0xbf]) : Buffer.alloc(0);
  return Buffer.concat([head, encode(text, encoding)]);
}

/** The first difference of two files, for a failure message. */
function firstDifference(actual, expected) {
  let i = 0;
  while (i < actual.length && i < expected.length && actual[i] === expected[i]) i++;
  const around = (b) => b.subarray(Math.max(i - 20, 0), i + 20).toString('hex');
  return `sizes ${actual.length} and ${expected.length}; first difference at byte ${i}: ${around(actual)} vs ${around(expected)}`;
}

const exporting = (s) => s.toasts.filter((t) => t.status === 'exporting').length;

describe('export in the real program', () => {
  it('writes each choice of the dialog byte for byte, every row or the page on screen', async () => {
    const file = path.join(shared.dir, 'export-source.csv');
    await writeFile(file, ROWS.map((r) => r.map(csvField).join(',')).join('\n') + '\n');
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      await answerSaveDialogs(program);
      const s0 = await openDialog(program);
      assert.deepEqual(s0.exportDialog, {
        encoding: 'UTF-8',
        lineEnding: '\\r\\n',
        bom: true,
        quoteAll: true,
        escapeNewline: false,
        all: true,
      });
      // A change, then キャンセル: nothing is exported and the dialog opens again as it was left.
      await choose(program, { quoteAll: false });
      await program.clickAndWait(dialogButton('キャンセル'), (s) => s.exportDialog === null, { what: 'the dialog closed' });
      const s1 = await openDialog(program);
      assert.equal(s1.exportDialog.quoteAll, false);
      await program.clickAndWait(dialogButton('キャンセル'), (s) => s.exportDialog === null, { what: 'the dialog closed' });

      const cases = [
        ['defaults', { encoding: 'UTF-8', bom: true, quoteAll: true, escapeNewline: false, lineEnding: '\\r\\n', all: true }],
        ['UTF-8 without BOM, LF, unquoted', { encoding: 'UTF-8', bom: false, quoteAll: false, escapeNewline: false, lineEnding: '\\n', all: true }],
        // The BOM switch is on but hidden: Shift_JIS gets none.
        ['Shift_JIS, CR, quoted', { encoding: 'UTF-8', bom: true, quoteAll: true, escapeNewline: false, lineEnding: '\\r', all: true }, 'Shift-JIS'],
        ['EUC-JP, LF, unquoted, escaped', { encoding: 'EUC-JP', bom: false, quoteAll: false, escapeNewline: true, lineEnding: '\\n', all: true }],
        ['UTF-8, escaped, quoted, CRLF', { encoding: 'UTF-8', bom: true, quoteAll: true, escapeNewline: true, lineEnding: '\\r\\n', all: true }],
      ];
      let exports = 0;
      for (const [name, choices, thenEncoding] of cases) {
        const out = path.join(shared.dir, `out-${exports}.csv`);
        await openDialog(program);
        await choose(program, choices);
        if (thenEncoding) await choose(program, { encoding: thenEncoding });
        await program.execute((answer) => window.__saveAnswers.push(answer), [out]);
        await program.clickAndWait(dialogButton('エクスポート'), (s) => s.exportDialog === null, { what: 'the dialog closed' });
        exports++;
        await program.waitForScreen((s) => exporting(s) === 0, `no export notice left after ${name}`);
        const state = await waitForExports(program, exports);
        assert.deepEqual(state.failures, [], name);
        const expected = expectedFile(ROWS, { ...choices, encoding: thenEncoding ?? choices.encoding });
        const actual = await readFile(out);
        assert.ok(actual.equals(expected), `${name}: ${firstDifference(actual, expected)}`);
      }
      // The first line, spelled out, so that the reference above cannot share a fault with the program.
      const firstLine = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from('"a,b","say ""hi""","あ日本😀"\r\n')]);
      assert.equal((await readFile(path.join(shared.dir, 'out-0.csv'))).subarray(0, firstLine.length).toString('hex'), firstLine.toString('hex'));
      const { requests } = await exportState(program);
      assert.deepEqual(requests[0].filters, [{ name: 'CSVファイル', extensions: ['csv'] }]);
      assert.equal(typeof requests[0].defaultPath, 'string');

      // A cancelled save dialog exports nothing; the next export shows that its moment has passed.
      await exportWith(program, { all: true }, null);
      await program.waitForScreen((s) => exporting(s) === 0, 'no notice');

      // 全件出力 off on the second page: rows 1,001 to 2,000 in the view's order.
      await program.clickAndWait(button('次のページを表示する'), (s) => s.view.pageOffset === 1000 && s.settled, {
        what: 'the second page',
      });
      const page = path.join(shared.dir, 'page-2.csv');
      const choices = { encoding: 'UTF-8', bom: false, quoteAll: false, escapeNewline: false, lineEnding: '\\n', all: false };
      await exportWith(program, choices, page);
      exports++;
      const state = await waitForExports(program, exports);
      assert.equal(state.calls, exports, 'the cancelled dialog called no export');
      await program.waitForScreen((s) => exporting(s) === 0, 'no export notice left after the page');
      const expected = expectedFile(ROWS.slice(1000, 2000), choices);
      const actual = await readFile(page);
      assert.ok(actual.equals(expected), `the second page: ${firstDifference(actual, expected)}`);
    } finally {
      await program.end();
    }
  });

  it('the page on screen of a sorted and filtered view: its rows in its order, without the hidden column', async () => {
    // Column B is a permutation of 1..2,500, so the sort has no ties; "keep" rows are the even ones.
    const b = (i) => ((i * 37) % 2500) + 1;
    const row = (i) => [i % 2 === 0 ? `keep-${i}` : `drop-${i}`, String(b(i)), `hidden-${i}`];
    const file = path.join(shared.dir, 'view.csv');
    await writeFile(file, Array.from({ length: 2500 }, (_, k) => row(k + 1).join(',')).join('\n') + '\n');
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      await answerSaveDialogs(program);
      // The filter first: applying a column's settings removes every other column's sort.
      await openColumnSettings(program, 0);
      await program.click(settingsButton('最初の条件を追加'));
      await waitForColumnDialog(program, (d) => d.conditions.length === 1, 'the first condition');
      await chooseOption(program, "@aria-label='条件 1の演算子'", '含む', (d) => d.conditions[0].operator === 'LIKE', 'the operator 含む');
      await typeInto(program, "//input[@aria-label='条件 1の値']", 'keep');
      await waitForColumnDialog(program, (d) => d.conditions[0].value === 'keep', 'the typed value');
      await apply(program, (s) => s.view.matched === 1250, 'the 1,250 rows containing "keep"');
      await openColumnSettings(program, 1);
      await chooseOption(program, "@id='column-sort-order'", '降順 (大→小)', (d) => d.badge === '降順', 'the descending order');
      await chooseOption(program, "@id='column-sort-type'", '数値', (d) => d.type === 'real', 'the number sort type');
      await apply(program, (s) => s.view.headers[1].sort === 'desc' && s.view.matched === 1250, 'column B sorted down by number, the filter kept');
      // Column C hidden in the table settings.
      await program.clickAndWait('button[aria-label="高度な機能を使用する"]', (s) => s.dialogs.includes('高度な設定'), {
        what: 'the table settings',
      });
      // Ticked off in the page: the table settings' own tests work the box with the mouse.
      await program.execute(() => document.querySelector('.modal.show input[aria-label="col_3を表示"]').click());
      await waitFor(() => program.execute(() => document.querySelector('.modal.show [data-testid=shown-count]')?.textContent), {
        until: (t) => t === '2 / 3 列表示中',
        what: 'column C unticked',
      });
      await apply(program, (s) => s.view.headers.length === 2, 'a grid of two columns');
      // The last page of the 1,250 matching rows is their last 1,000: rows 251 to 1,250.
      await program.clickAndWait(button('次のページを表示する'), (s) => s.view.pageOffset === 250 && s.settled, {
        what: 'the second page of the matching rows',
      });

      const out = path.join(shared.dir, 'view-page-2.csv');
      const choices = { encoding: 'UTF-8', bom: false, quoteAll: false, escapeNewline: false, lineEnding: '\\n', all: false };
      await exportWith(program, choices, out);
      const state = await waitForExports(program, 1);
      assert.deepEqual(state.failures, []);
      const kept = Array.from({ length: 2500 }, (_, k) => k + 1)
        .filter((i) => i % 2 === 0)
        .sort((x, y) => b(y) - b(x));
      const expected = expectedFile(kept.slice(250).map((i) => row(i).slice(0, 2)), choices);
      const actual = await readFile(out);
      assert.ok(actual.equals(expected), `the second page of the view: ${firstDifference(actual, expected)}`);
    } finally {
      await program.end();
    }
  });

  it('an export that fails in the core turns its notice into the reason, which stays until closed', async () => {
    const file = path.join(shared.dir, 'small.csv');
    await writeFile(file, 'a,b\nc,d\n');
    const { program } = await shared.harness.openAndSettle([file]);
    try {
      await answerSaveDialogs(program);
      const failures = [
        [path.join(shared.dir, 'no-such-folder', 'out.csv'), 'a folder that does not exist'],
        ['/dev/full', 'a full disk'],
      ];
      for (const [i, [target, what]] of failures.entries()) {
        await exportWith(program, { all: true }, target);
        const s = await program.waitForScreen(
          (s) => s.toasts.filter((t) => t.status === 'failed').length === i + 1 && exporting(s) === 0,
          `the failure notice for ${what}`,
        );
        const notice = s.toasts.filter((t) => t.status === 'failed')[i];
        assert.match(notice.text, /^エクスポートに失敗しました/, what);
        assert.ok(notice.text.includes(target), `${what}: ${notice.text}`);
        const { failures: events } = await exportState(program);
        assert.equal(events[i].file, target);
        assert.ok(notice.text.includes(events[i].message) && events[i].message !== '', `${what}: ${notice.text}`);
      }
      // Closed by the user, each goes.
      for (let left = 1; left >= 0; left--) {
        await program.clickAndWait(
          '.toast[data-status=failed] button[aria-label="閉じる"]',
          (s) => s.toasts.filter((t) => t.status === 'failed').length === left,
          { what: `${left} failure notices left` },
        );
      }
    } finally {
      await program.end();
    }
  });
});
