// Figures of a large page in the real program under WebDriver (Xvfb, software rendering): a generated sheet
// of N rows x 6 columns; "全て" chosen from a page of 1,000 rows, timed in the page from the click until the
// view has settled with its first rows drawn; a jump to the end (the scroll bar pulled to its bottom) until
// the last rows are drawn with their numbers; the same for a page of 50,000 rows; the memory of the program's
// whole process tree (the core and its web processes) before, after walking down the page, and after going
// back to a page of 1,000 rows; and the statistics of a whole column, timed, against a sum computed here from
// the file. The page of 1,000 rows is measured the same way as the reference of the same run.
//
// Run: node bench/big_page.mjs [rows=1000000]   (after building build/release/sheetlark)

import { createWriteStream } from 'node:fs';
import { readFile, readdir } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fixtureDir, removeFixtureDir } from '../tests/e2e/fixtures.mjs';
import { canvasRect, COLUMN, HEADER, ROW_HEADER } from '../tests/e2e/grid_actions.mjs';
import { Harness } from '../tests/e2e/harness.mjs';

const rows = Number(process.argv[2] ?? 1000000);

/** Row i (from 1): i, "r{i}", i * 0.25, a date, "名前{i % 1000}", "v{i}". Column A's sum is worked out here. */
async function writeSheet(file) {
  const out = createWriteStream(file);
  let chunk = [];
  for (let i = 1; i <= rows; i++) {
    chunk.push(`${i},r${i},${i * 0.25},2024-01-${String((i % 28) + 1).padStart(2, '0')},名前${i % 1000},v${i}`);
    if (chunk.length === 10000) {
      if (!out.write(chunk.join('\n') + '\n')) await new Promise((r) => out.once('drain', r));
      chunk = [];
    }
  }
  out.write(chunk.join('\n') + (chunk.length ? '\n' : ''));
  await new Promise((r) => out.end(r));
}

/** The sum of column C as the status bar adds it: Number() of each text, in file order. */
function referenceSumOfC() {
  let sum = 0;
  for (let i = 1; i <= rows; i++) sum += Number(String(i * 0.25));
  return sum;
}

/** RSS in MB of `pid` and every process below it, and of each of them ("name MB"). */
async function treeMemory(pid) {
  const children = new Map();
  const rss = new Map();
  const names = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const status = await readFile(`/proc/${name}/status`, 'utf8');
      const ppid = Number(/PPid:\s+(\d+)/.exec(status)?.[1]);
      rss.set(Number(name), Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0));
      names.set(Number(name), /Name:\s+(\S+)/.exec(status)?.[1] ?? '?');
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  let kb = 0;
  const each = [];
  const walk = (p) => {
    kb += rss.get(p) ?? 0;
    if ((rss.get(p) ?? 0) > 10240) each.push(`${names.get(p)} ${Math.round((rss.get(p) ?? 0) / 1024)}`);
    for (const c of children.get(p) ?? []) walk(c);
  };
  walk(pid);
  return `${Math.round(kb / 1024)} MB (${each.join(', ')})`;
}

// In the page: chooses the page size `label` and resolves with the ms until the page is drawn with its rows.
function chooseAndTime(label, expectedRows, finish) {
  const done = (ms, state) => finish(state ? `${ms} (not settled: ${state})` : ms);
  const view = () => document.querySelector('.sheet-view');
  const still = () => {
    const v = view()?.dataset;
    return (
      v &&
      v.pageLoading === 'false' &&
      Number(v.pageRows) === expectedRows &&
      v.blocksLoading === '0' &&
      (v.viewRowNumbers ?? '') !== '' &&
      !v.viewRowNumbers.split(',').includes('') &&
      document.querySelector('.loading-overlay') === null
    );
  };
  document.querySelector('button[aria-label^="表示件数を変更する"]').click();
  setTimeout(() => {
    const item = [...document.querySelectorAll('.dropdown-item')].find((a) => a.textContent.trim() === label);
    const start = performance.now();
    item.click();
    const poll = () => {
      if (still() && Number(view().dataset.pageKey) > 0) done(performance.now() - start);
      else if (performance.now() - start > 25000) done(-1, JSON.stringify(view()?.dataset));
      else requestAnimationFrame(poll);
    };
    // The click's own work first, then the page state.
    setTimeout(poll, 0);
  }, 300);
}

// In the page: pulls the scroll bar to the bottom (or top) and resolves with the ms until those rows are drawn.
function jumpAndTime(toEnd, expectedLast, done) {
  const scroller = document.querySelector('.sheet-grid .dvn-scroller');
  if (scroller === null || scroller.scrollHeight <= scroller.clientHeight) {
    // The new grid has not measured itself yet.
    setTimeout(() => jumpAndTime(toEnd, expectedLast, done), 50);
    return;
  }
  const view = document.querySelector('.sheet-view');
  const start = performance.now();
  scroller.scrollTop = toEnd ? scroller.scrollHeight : 0;
  const poll = () => {
    const v = view.dataset;
    const numbers = (v.viewRowNumbers ?? '').split(',');
    // The bar held at the bottom, as a hand holds it: a grid still growing its scroll height takes it again.
    const bottom = scroller.scrollHeight - scroller.clientHeight;
    if (toEnd && scroller.scrollTop < bottom - 1) scroller.scrollTop = bottom;
    // Drawn: every row in view has its number (a block beside the view may still be on its way).
    const ready = !numbers.includes('') && (toEnd ? Number(v.viewFirstRow) > expectedLast - 60 : v.viewFirstRow === '0');
    if (ready) done({ ms: performance.now() - start, first: numbers[0] });
    else if (performance.now() - start > 25000) done({ ms: -1, first: numbers[0] });
    else requestAnimationFrame(poll);
  };
  requestAnimationFrame(poll);
}

// In the page: jumps to the places `from`..`to` of `steps` down the page, waiting for each to be drawn.
function walkDown(from, to, steps, done) {
  const scroller = document.querySelector('.sheet-grid .dvn-scroller');
  if (scroller === null || scroller.scrollHeight <= scroller.clientHeight) {
    // The page's new grid has not measured itself yet.
    setTimeout(() => walkDown(from, to, steps, done), 50);
    return;
  }
  const view = document.querySelector('.sheet-view');
  let n = from - 1;
  const next = () => {
    if (n++ >= to) return done(true);
    scroller.scrollTop = ((scroller.scrollHeight - scroller.clientHeight) * n) / steps;
    const poll = () =>
      view.dataset.blocksLoading === '0' && !(view.dataset.viewRowNumbers ?? '').split(',').includes('')
        ? setTimeout(next, 20)
        : requestAnimationFrame(poll);
    requestAnimationFrame(() => requestAnimationFrame(poll));
  };
  next();
}

const harness = await Harness.start();
const dir = await fixtureDir();
try {
  const file = path.join(dir, 'big.csv');
  await writeSheet(file);
  const { program } = await harness.openAndSettle([file], { timeoutMs: 1800000 });
  await program.waitForScreen((s) => s.rows === 1000 && s.settled, 'the first page', 120000);
  const pid = await program.pid();
  const load = () => os.loadavg().map((l) => l.toFixed(1)).join(' ');
  console.log(`sheet of ${rows.toLocaleString('en')} rows x 6 columns, window 1280x800; load average ${load()}`);

  const before = await treeMemory(pid);
  for (const [label, pageRows] of [
    ['100 件', 100],
    ['1,000 件', 1000],
    ['50,000 件', Math.min(50000, rows)],
    ['全て', rows],
  ]) {
    const shown = await program.executeAsync(chooseAndTime, [label, pageRows]);
    const end = await program.executeAsync(jumpAndTime, [true, pageRows]);
    const back = await program.executeAsync(jumpAndTime, [false, pageRows]);
    console.log(
      `page "${label}" (${pageRows.toLocaleString('en')} rows): settled ${typeof shown === 'number' ? shown.toFixed(0) : shown} ms; ` +
        `to the end ${end.ms.toFixed(0)} ms (first row in view ${end.first}); back ${back.ms.toFixed(0)} ms; load ${load()}`,
    );
  }
  for (let from = 1; from <= 40; from += 4) await program.executeAsync(walkDown, [from, from + 3, 40]);
  const walked = await treeMemory(pid);

  // Column C selected whole: the status bar's sum against the file's.
  const started = Date.now();
  const canvas = await canvasRect(program);
  await program.pointer([{ move: [canvas.x + ROW_HEADER + COLUMN * 2 + 40, canvas.y + HEADER / 2] }, { down: true }, { up: true }]);
  const s = await program.waitForScreen((sc) => sc.statusBar?.sum !== null && sc.statusBar?.count === `個数: ${rows.toLocaleString('ja-JP')}`, 'the statistics of column C', 120000);
  const statsMs = Date.now() - started;
  const reference = referenceSumOfC();
  const refText = Number.isInteger(reference) ? reference.toLocaleString('ja-JP') : reference.toFixed(2);
  console.log(`whole column C: ${s.statusBar.count} ${s.statusBar.sum} in ${statsMs} ms (WebDriver round trips included); file's sum 合計: ${refText}: ${s.statusBar.sum === `合計: ${refText}` ? 'equal' : 'DIFFERENT'}`);

  await program.executeAsync(chooseAndTime, ['1,000 件', 1000]);
  await new Promise((r) => setTimeout(r, 3000));
  const after = await treeMemory(pid);
  await program.executeAsync(chooseAndTime, ['全て', rows]);
  await program.executeAsync(walkDown, [1, 10, 10]);
  const again = await treeMemory(pid);
  await program.clickAndWait('button[aria-label="big.csv を閉じる"]', (sc) => sc.tabs.length === 0, { what: 'the sheet closed', repeatable: true });
  await new Promise((r) => setTimeout(r, 3000));
  const closed = await treeMemory(pid);
  console.log(`process tree RSS: ${before} on a page of 1,000 rows before; ${walked} after walking down every row; ${after} back on 1,000 rows; ${again} on every row again; ${closed} with the sheet closed; load ${load()}`);
  await program.end();
} finally {
  await harness.stop();
  await removeFixtureDir(dir);
}
