// The same large paste as bench/edit_paste.mjs, in the real program under WebDriver (Xvfb, software
// rendering): a block of 10,000 rows x 10 columns pasted with a paste event on the grid of a page of 50,000
// rows (a sheet of 50,000 rows x 10 columns, page size "50,000 件"), then committed with the commit button.
//
// For each run it measures in the page
// - pending: from the paste event to the first frame drawn after the view's pending count changed (the block
//   read, the grid's store, the pending change, React's render of the view and the grid), and the part of it
//   spent in the grid's paste handler (everything but React's render and the drawing);
// - commit: from the click on "修正を SQLite に反映する" to the core's answer (the view's committing state
//   ends; the page of 50,000 rows is then loaded again, which is not counted);
// at two places: at the page's first row (10,000 rows rewritten) and at the last row on screen after
// scrolling to the end (about 10,000 rows appended). Each run starts the program afresh.
//
// Run: node bench/edit_paste_view.mjs [runs=3]   (after building build/release/sheetlark, or with
// SHEETLARK_BINARY naming another build). The machine's load average is printed with the figures.

import { loadavg } from 'node:os';
import { fixtureDir, removeFixtureDir, writeCsv } from '../tests/e2e/fixtures.mjs';
import { Harness } from '../tests/e2e/harness.mjs';

const runs = Number(process.argv[2] ?? 3);
const ROWS = 50_000;
const BLOCK_ROWS = 10_000;
const COLUMNS = 10;

const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const figure = (list) => `median ${median(list).toFixed(0)} ms (slowest ${Math.max(...list).toFixed(0)} ms)`;

const text =
  Array.from({ length: BLOCK_ROWS }, (_, i) =>
    Array.from({ length: COLUMNS }, (_, j) => (j % 2 === 0 ? `${i}.${j}` : `p${i}_${j} it's`)).join('\t'),
  ).join('\r\n') + '\r\n';

/** In the page: scrolls the grid to its end (or its start) and resolves once the grid has drawn it. */
function scrollGrid(toEnd, done) {
  const scroller = document.querySelector('.sheet-grid .dvn-scroller');
  scroller.scrollTop = toEnd ? scroller.scrollHeight : 0;
  requestAnimationFrame(() => requestAnimationFrame(() => done(scroller.scrollTop)));
}

/** In the page: the paste event on the focused grid; resolves with the time to the pending count drawn. */
function pasteAndTime(block, done) {
  const view = document.querySelector('.sheet-view');
  const before = view.dataset.pendingCount;
  const canvas = document.querySelector('.sheet-grid canvas[data-testid=data-grid-canvas]');
  canvas.focus();
  const data = new DataTransfer();
  data.setData('text/plain', block);
  const start = performance.now();
  canvas.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  // The grid's paste handler has run: the block read, the store written, the pending change built.
  const handled = performance.now() - start;
  const check = () => {
    if (view.dataset.pendingCount === before) return requestAnimationFrame(check);
    requestAnimationFrame(() => done({ ms: performance.now() - start, handled, pending: view.dataset.pendingCount }));
  };
  requestAnimationFrame(check);
}

/** In the page: clicks the commit button; resolves with the time until the view's commit has its answer. */
function commitAndTime(done) {
  const view = document.querySelector('.sheet-view');
  const button = document.querySelector('button[aria-label="修正を SQLite に反映する"]');
  let start = 0;
  const observer = new MutationObserver(() => {
    if (start > 0 && view.dataset.committing === 'false') {
      observer.disconnect();
      done({ ms: performance.now() - start, error: view.querySelector('[data-testid=commit-error]')?.textContent ?? null });
    }
  });
  observer.observe(view, { attributes: true, attributeFilter: ['data-committing'] });
  start = performance.now();
  button.click();
}

async function choosePageSize(program, label, expectedRows) {
  await program.clickAndWait('button[aria-label^="表示件数を変更する"]', (s) => s.menu.includes(label), {
    what: 'the page size menu',
    repeatable: true,
    timeoutMs: 60000,
  });
  await program.clickAndWait(
    { xpath: `//a[contains(@class,'dropdown-item') and normalize-space(.)='${label}']` },
    (s) => s.rows === expectedRows && s.settled,
    { what: `${label} shown`, timeoutMs: 120000 },
  );
}

const harness = await Harness.start();
const dir = await fixtureDir();
try {
  const file = await writeCsv(dir, 'bench.csv', ROWS, COLUMNS - 2);
  console.log(
    `paste of ${BLOCK_ROWS.toLocaleString('en')} rows x ${COLUMNS} columns into a page of ${ROWS.toLocaleString('en')} rows, ` +
      `${runs} runs; load average ${load()}`,
  );
  for (const [name, toEnd] of [
    ['at the first row (10,000 rows rewritten)', false],
    ['at the last row on screen (about 10,000 rows appended)', true],
  ]) {
    const pending = [];
    const handled = [];
    const commits = [];
    for (let run = 0; run < runs; run++) {
      const { program } = await harness.openAndSettle([file], { timeoutMs: 300000 });
      try {
        await choosePageSize(program, '50,000 件', ROWS);
        await program.executeAsync(scrollGrid, [toEnd]);
        const canvas = await program.rectOf('.sheet-grid canvas[data-testid=data-grid-canvas]');
        // A cell of the first column on the last full row on screen (or the first row).
        const y = toEnd ? canvas.y + canvas.height - 40 : canvas.y + 30 + 12;
        await program.pointer([{ move: [canvas.x + 100 + 75, y] }, { down: true }, { up: true }]);
        const s = await program.waitForScreen((s) => /^\d+,0,\d+,0$/.test(s.selection ?? ''), 'a cell selected');
        const row = Number(s.selection.split(',')[0]);
        const pasted = await program.executeAsync(pasteAndTime, [text]);
        if (pasted.pending !== '1') throw new Error(`the paste gave ${pasted.pending} pending changes`);
        pending.push(pasted.ms);
        handled.push(pasted.handled);
        await program.waitForScreen((s) => s.view.pageRows === Math.max(ROWS, row + BLOCK_ROWS), 'the pasted rows in the grid');
        const committed = await program.executeAsync(commitAndTime);
        if (committed.error) throw new Error(`the commit failed: ${committed.error}`);
        commits.push(committed.ms);
        await program.waitForScreen((s) => s.settled && s.view.pendingCount === 0, 'the page after the commit', 120000);
      } finally {
        await program.end();
      }
    }
    console.log(`\n${name}`);
    console.log(`  pending (paste event to the count drawn): ${figure(pending)}   target < 1000 ms`);
    console.log(`    of which the paste handler:             ${figure(handled)}`);
    console.log(`  commit (click to the core's answer):      ${figure(commits)}   target < 2000 ms`);
  }
  console.log(`\nload average after: ${load()}`);
} finally {
  await harness.stop();
  await removeFixtureDir(dir);
}
