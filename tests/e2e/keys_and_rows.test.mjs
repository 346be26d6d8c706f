// End-to-end tests of keys and row heights in the real program: F2 and a double-click open a cell's editor
// with the caret after its text (a typed character still replaces the cell); Ctrl+S commits, the text of
// an editor still open included; Ctrl+O opens the file dialog also from the search field. A row header's
// lower border dragged sets the row's height, a double-click fits the row to its lines, and the heights
// come back with the sheet after a switch to another sheet.

import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fixtureDir, removeFixtureDir, writeCsv } from './fixtures.mjs';
import { canvasRect, cellPoint, HEADER, query, ROW, selectCell } from './grid_actions.mjs';
import { Harness, Keys, requireTools, waitFor, xdotool } from './harness.mjs';

const shared = { harness: null, dir: null };
let program;
let table;
before(async () => {
  await requireTools('xdotool');
  shared.harness = await Harness.start();
  shared.dir = await fixtureDir();
  const file = path.join(shared.dir, 'notes.csv');
  // Row 2's note runs over three lines.
  await writeFile(file, 'r1,1,short\nr2,2,"one\ntwo\nthree"\nr3,3,x\nr4,4,y\n');
  const other = await writeCsv(shared.dir, 'other.csv', 3);
  ({ program } = await shared.harness.openAndSettle([file, other]));
  // (The console command lists both sheets' tables; this one is the first opened.)
  table = (await program.screen()).tabTables[0];
});
after(async () => {
  await program?.end();
  await shared.harness?.stop();
  await removeFixtureDir(shared.dir);
});

const editorText = () => program.execute(() => document.querySelector('#portal textarea')?.value ?? null);
const waitForEditor = (until, what) => waitFor(editorText, { until, what });

/** Opens the cell's editor with `open` (pressing keys or clicking) until it shows, and resolves with its text. */
async function openEditor(col, row, open) {
  await selectCell(program, col, row);
  await open();
  return waitForEditor((t) => t !== null, `the editor of cell ${col},${row}`);
}

const fileDialog = async () =>
  (await xdotool(shared.harness.display, 'search', '--onlyvisible', '--name', '^ファイルを開く$').catch(() => '')).split('\n').find(Boolean);

describe('keys', () => {
  it('F2 and a double-click put the caret after the text; a typed character replaces it', async () => {
    await openEditor(1, 0, () => program.pressKeys('\uE032')); // F2
    await program.typeText('5');
    await waitForEditor((t) => t === '15', 'the 5 typed after the text');
    await program.pressKeys(Keys.ENTER);
    await program.waitForScreen((sc) => sc.firstRows[0][1] === '15' && sc.view.pendingCount === 1, 'the edit after F2');

    const [x, y] = await cellPoint(program, 0, 2);
    await openEditor(0, 2, () => program.pointer([{ move: [x, y] }, { down: true }, { up: true }, { pause: 50 }, { down: true }, { up: true }]));
    await program.typeText('x');
    await waitForEditor((t) => t === 'r3x', 'the x typed after the text');
    await program.pressKeys(Keys.ENTER);
    await program.waitForScreen((sc) => sc.firstRows[2][0] === 'r3x' && sc.view.pendingCount === 2, 'the edit after a double-click');

    await selectCell(program, 1, 3);
    await program.typeText('7');
    await waitForEditor((t) => t === '7', 'the typed character alone');
    await program.pressKeys(Keys.ENTER);
    await program.waitForScreen((sc) => sc.firstRows[3][1] === '7' && sc.view.pendingCount === 3, 'the edit by typing');
  });

  it('Ctrl+S commits the pending edits, and the text of an editor still open', async () => {
    let before = (await program.waitForSettled()).view.pageKey;
    assert.equal((await program.screen()).view.pendingCount, 3);
    await program.pressKeys(Keys.CONTROL, 's');
    await program.waitForScreen((s) => s.settled && s.view.pendingCount === 0 && s.view.pageKey > before, 'the commit by Ctrl+S');
    // An edit still in its editor: typed, not confirmed.
    before = (await program.waitForSettled()).view.pageKey;
    await selectCell(program, 1, 1);
    await program.typeText('9');
    await waitForEditor((t) => t === '9', 'the 9 typed');
    await program.pressKeys(Keys.CONTROL, 's');
    await program.waitForScreen((s) => s.settled && s.view.pageKey > before && s.firstRows?.[1]?.[1] === '9', 'the commit of the open edit');
    assert.deepEqual(await query(program, `SELECT col_1, col_2 FROM "${table}" ORDER BY id`), [
      ['r1', '15'],
      ['r2', '9'],
      ['r3x', '3'],
      ['r4', '7'],
    ]);
  });

  it('Ctrl+O opens the file dialog from the search field', async () => {
    const field = await program.find('input[aria-label="シート内を検索 (Ctrl+F)"]');
    await field.click();
    await program.waitForScreen((s) => s.focused === 'シート内を検索 (Ctrl+F)', 'the search field focused');
    await program.pressKeys(Keys.CONTROL, 'o');
    const dialog = await waitFor(fileDialog, { what: 'the file dialog' });
    await xdotool(shared.harness.display, 'windowfocus', '--sync', dialog);
    await xdotool(shared.harness.display, 'key', 'Escape');
    await waitFor(async () => (await fileDialog()) === undefined, { what: 'the file dialog closed' });
  });
});

describe('row heights', () => {
  it('a drag on a row header border sets the height, a double-click fits the lines, both kept with the sheet', async () => {
    const canvas = await canvasRect(program);
    const x = canvas.x + 50;
    const selected = (await program.waitForSettled()).selection;
    // Row 1's lower border, dragged 40 px down.
    const border = canvas.y + HEADER + ROW - 1;
    await program.pointer([{ move: [x, border] }, { move: [x, border + 1] }, { down: true }, { move: [x, border + 20] }, { move: [x, border + 41] }, { up: true }]);
    let s = await program.waitForScreen((sc) => sc.rowHeights?.[0] === 65, 'row 1 65 px high');
    assert.deepEqual(s.rowHeights.slice(1, 4), [ROW, ROW, ROW]);
    assert.equal(s.selection, selected, 'the drag selected nothing');
    // Row 2's lower border, now 65 + 25 px down: a double-click fits its three lines.
    const second = canvas.y + HEADER + 65 + ROW - 1;
    await program.pointer([
      { move: [x, second - 1] },
      { move: [x, second] },
      { down: true },
      { up: true },
      { pause: 50 },
      { down: true },
      { up: true },
    ]);
    s = await program.waitForScreen((sc) => sc.rowHeights?.[1] > ROW, 'row 2 fitted');
    const fitted = s.rowHeights[1];
    assert.ok(fitted >= 3 * 16 && fitted < 90, `three lines fit in ${fitted} px`);

    await program.clickAndWait('[role=tab][aria-label="other.csv"]', (sc) => sc.tabs[1].active && sc.settled, { what: 'the other sheet' });
    s = await program.clickAndWait('[role=tab][aria-label="notes.csv"]', (sc) => sc.tabs[0].active && sc.settled && sc.rowHeights?.length === 4, {
      what: 'the first sheet again',
    });
    assert.deepEqual(s.rowHeights, [65, fitted, ROW, ROW]);
  });
});
