// The browser mode beside the window, in one run on one machine: a sheet of 1,000,000 rows (5 columns) is
// opened in the program's window (WebKitWebDriver under Xvfb) and in Chromium against `sheetlark --serve`,
// and each prints
//   - a page of 1,000 rows: the invoke_select call alone (fetch to parsed JSON, in the page) at offsets across
//     the sheet, and a page turn as the user sees it (the "next page" click to the first frame that shows the
//     new page);
//   - for the browser mode: the time from starting `sheetlark --serve` to its address, and from opening the
//     address to the first page shown in Chromium (the welcome screen without a file; the sheet's first rows
//     with the 1,000,000-row file); the serving process's memory (RSS) at idle, without a sheet and with the
//     sheet loaded, beside the window program's own process and its web processes.
// Timings are medians and p95 over the samples; the machine's load is printed before and after.
//
// Run: node bench/browser_mode.mjs [rows=1000000] [samples=20]   (after building build/release/sheetlark)

import { readFile, readdir } from 'node:fs/promises';
import { cpus, loadavg } from 'node:os';
import { fixtureDir, removeFixtureDir, writeCsv } from '../tests/e2e/fixtures.mjs';
import { Harness, stop } from '../tests/e2e/harness.mjs';
import { startServer } from '../tests/e2e/served_program.mjs';

const rows = Number(process.argv[2] ?? 1000000);
const samples = Number(process.argv[3] ?? 20);
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(1)} ms  p95 ${at(0.95).toFixed(1)} ms  (${times.length} samples)`;
}

/** In the page: invoke_select of 1,000 rows at `offset`; the time from the call to the parsed answer. */
function selectPage(table, offset, done) {
  const body = JSON.stringify({
    table,
    columns: ['col_1', 'col_2', 'col_3', 'col_4', 'col_5'],
    offset,
    limit: 1000,
    order: {},
    filters: [],
  });
  const start = performance.now();
  fetch('/ipc/invoke_select', { method: 'POST', body })
    .then((r) => r.json())
    .then((answer) => done(answer.data.length === 1000 ? performance.now() - start : -1));
}

/** In the page: clicks "next page" and times it to the first frame that shows the page at `offset`. */
function turnPage(offset, firstCell, done) {
  const start = performance.now();
  document.querySelector('button[aria-label="次のページを表示する"]').click();
  const check = () => {
    const view = document.querySelector('.sheet-view');
    const cell = document.getElementById('glide-cell-1-0')?.textContent;
    if (view.dataset.pageLoading === 'false' && Number(view.dataset.pageOffset) === offset && cell === firstCell) {
      return done(performance.now() - start);
    }
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
}

async function rssKiB(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8').catch(() => '');
  return Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
}

/** The process and its descendants (the window's web processes), RSS in KiB. */
async function treeRssKiB(pid) {
  const children = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
  }
  let total = 0;
  const visit = async (p) => {
    total += await rssKiB(p);
    for (const child of children.get(p) ?? []) await visit(child);
  };
  await visit(pid);
  return total;
}

const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;

async function measurePages(harness, file) {
  const { program, screen } = await harness.openAndSettle([file], { timeoutMs: 600000 });
  try {
    const table = screen.tabTables[0];
    const calls = [];
    for (let i = 0; i < samples; i++) {
      const offset = Math.floor(((i + 0.5) / samples) * (rows - 1000));
      const ms = await program.executeAsync(selectPage, [table, offset]);
      if (ms < 0) throw new Error(`invoke_select at ${offset} did not give 1,000 rows`);
      calls.push(ms);
    }
    const turns = [];
    for (let i = 1; i <= samples; i++) {
      await program.waitForSettled();
      turns.push(await program.executeAsync(turnPage, [i * 1000, `r${i * 1000 + 1}`]));
    }
    console.log(`  invoke_select, 1,000 rows:  ${summary(calls)}`);
    console.log(`  page turn, click to shown:  ${summary(turns)}`);
    const pid = await program.pid();
    return { own: await rssKiB(pid), tree: await treeRssKiB(pid) };
  } finally {
    await program.end();
  }
}

const dir = await fixtureDir();
try {
  console.log(`machine: ${cpus().length} cores; load ${load()}`);
  const file = await writeCsv(dir, 'bench.csv', rows, 3);
  const small = await writeCsv(dir, 'small.csv', 10, 3);
  console.log(`sheet of ${rows.toLocaleString('en')} rows x 5 columns; window and browser 1280x800\n`);

  console.log('in the window (WebKitGTK):');
  const windowHarness = await Harness.start({ mode: 'window' });
  let windowMemory;
  try {
    const idle = await windowHarness.openAndSettle([small]);
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const idlePid = await idle.program.pid();
    windowMemory = { own: await rssKiB(idlePid), tree: await treeRssKiB(idlePid) };
    await idle.program.end();
    const loaded = await measurePages(windowHarness, file);
    console.log(`  memory at idle, a 10-row sheet: program ${mib(windowMemory.own)}, with its web processes ${mib(windowMemory.tree)}`);
    console.log(`  memory with the sheet loaded:   program ${mib(loaded.own)}, with its web processes ${mib(loaded.tree)}`);
  } finally {
    await windowHarness.stop();
  }
  console.log(`  load ${load()}\n`);

  console.log('in Chromium over HTTP (sheetlark --serve):');
  const browserHarness = await Harness.start({ mode: 'browser' });
  try {
    // With the browser up, as a user has it: from starting a server to its address, and on to its first page
    // shown (the welcome screen; with the big file, the sheet's first rows).
    const toAddress = [];
    const toWelcome = [];
    let toRows;
    let bareRss;
    let idleRss;
    const browser = await browserHarness.open();
    const servers = [];
    const serve = async (files, shown, what, timeoutMs = 30000) => {
      const started = Date.now();
      const served = await startServer(files, { dir });
      servers.push(served.server);
      const addressed = Date.now() - started;
      await browser.request('POST', '/url', { url: served.address });
      await browser.waitForScreen(shown, what, timeoutMs);
      return { served, addressed, shown: Date.now() - started };
    };
    try {
      for (let i = 0; i < 5; i++) {
        const { served, addressed, shown } = await serve([], (s) => s.welcome && s.settled, 'the welcome screen');
        toAddress.push(addressed);
        toWelcome.push(shown);
        if (i === 4) {
          await new Promise((resolve) => setTimeout(resolve, 2000));
          bareRss = await rssKiB(served.server.pid);
        }
        served.server.kill('SIGTERM');
      }
      const { served, shown } = await serve([file], (s) => s.firstCell === 'r1' && s.settled, 'the first rows', 120000);
      toRows = shown;
      await browser.waitForScreen((s) => s.tabs[0]?.status === 'loaded' && s.settled, 'the sheet loaded', 600000);
      await new Promise((resolve) => setTimeout(resolve, 2000));
      idleRss = await rssKiB(served.server.pid);
      served.server.kill('SIGTERM');
    } finally {
      for (const server of servers) await stop(server);
      await browser.end();
    }
    console.log(`  sheetlark --serve to its address:           ${summary(toAddress)}`);
    console.log(`  sheetlark --serve to the welcome screen:    ${summary(toWelcome)}`);
    console.log(`  sheetlark --serve ${rows.toLocaleString('en')} rows to its first rows shown: ${toRows} ms`);
    const loaded = await measurePages(browserHarness, file);
    console.log(`  memory at idle, no sheet:        serving process ${mib(bareRss)}`);
    console.log(`  memory at idle, sheet loaded:    serving process ${mib(idleRss)} (after the page turns: ${mib(loaded.own)})`);
  } finally {
    await browserHarness.stop();
  }
  console.log(`  load ${load()}`);
} finally {
  await removeFixtureDir(dir);
}
