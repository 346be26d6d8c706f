// What a big result costs the query console, end to end in the real program under WebDriver (Xvfb, software
// rendering): `SELECT *` of sheets of 10,000, 100,000 and 1,000,000 rows (five columns each).
//
// For each sheet it prints
// - every row through the core and the bridge, as an answer without bounds: the time to the answer's text in
//   the page, the time to parse it, its size, and the memory of the program's processes (core, web pages,
//   network) before and at the peak of the call; the longest stall of the main window's page meanwhile;
// - the same with the console's bound (`limit`, as the console sends it);
// - the console itself: from the click on "実行" to the result tab drawn, the longest stall of the console's
//   own page and of the main window's page meanwhile, and the memory at its peak and after;
// and the same, bounded only, for a wide result (the largest sheet's columns six times over, 30 columns).
//
// Run: node bench/console_result.mjs [sizes=10000,100000,1000000]   (after building build/release/sheetlark,
// or with SHEETLARK_BINARY naming another build). The machine's load average is printed with the figures.

import { readdir, readFile } from 'node:fs/promises';
import { loadavg } from 'node:os';
import { fixtureDir, removeFixtureDir, writeCsv } from '../tests/e2e/fixtures.mjs';
import { Harness, Keys, waitFor } from '../tests/e2e/harness.mjs';

const sizes = (process.argv[2] ?? '10000,100000,1000000').split(',').map(Number);
// The console's own bound, read from its source so the figures follow it.
const source = await readFile(new URL('../ui/console/consoleQuery.ts', import.meta.url), 'utf8');
const rowLimit = Number(/RESULT_ROW_LIMIT = ([\d_]+)/.exec(source)[1].replaceAll('_', ''));

const mb = (kb) => `${(kb / 1024).toFixed(0)} MB`;
const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');

/** Resident memory (kB) of `pid` and every process below it, by command name. */
async function treeMemory(pid) {
  const parents = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.length > 1) parents.set(Number(entry), Number(fields[1]));
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) for (const [child, parent] of parents) if (parent === tree[i]) tree.push(child);
  const byName = {};
  let total = 0;
  for (const p of tree) {
    const status = await readFile(`/proc/${p}/status`, 'utf8').catch(() => '');
    const rss = Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
    const name = /Name:\s+(\S+)/.exec(status)?.[1] ?? '?';
    byName[name] = (byName[name] ?? 0) + rss;
    total += rss;
  }
  return { total, byName };
}

/** Samples the memory every 100 ms while `work` runs; resolves with its result and the peak. */
async function withPeakMemory(pid, work) {
  let peak = await treeMemory(pid);
  let running = true;
  const sampler = (async () => {
    while (running) {
      const now = await treeMemory(pid);
      if (now.total > peak.total) peak = now;
      await new Promise((r) => setTimeout(r, 100));
    }
  })();
  try {
    return { value: await work(), peak };
  } finally {
    running = false;
    await sampler;
  }
}

const describeMemory = (m) =>
  `${mb(m.total)} (${Object.entries(m.byName)
    .filter(([, kb]) => kb > 0)
    .map(([name, kb]) => `${name} ${mb(kb)}`)
    .join(', ')})`;

/** In a page: starts noting the longest gap between timer ticks (a page that cannot run its loop). */
function startStallWatch() {
  window.__stall = { last: performance.now(), longest: 0 };
  window.__stallTimer = setInterval(() => {
    const now = performance.now();
    window.__stall.longest = Math.max(window.__stall.longest, now - window.__stall.last);
    window.__stall.last = now;
  }, 10);
}
function readStallWatch() {
  clearInterval(window.__stallTimer);
  return Math.round(window.__stall.longest);
}

/** In the console page: one command call, timed to the answer's text and to the parsed rows. */
function timedCall(args, done) {
  const started = performance.now();
  fetch('/ipc/invoke_query_console', { method: 'POST', body: JSON.stringify(args) })
    .then(async (response) => {
      const text = await response.text();
      const received = performance.now();
      const parsed = JSON.parse(text);
      const rows = Array.isArray(parsed) ? parsed.length : parsed.rows.length;
      done({ status: response.status, ms: received - started, parseMs: performance.now() - received, bytes: text.length, rows });
    })
    .catch((error) => done({ status: -1, error: String(error) }));
}

/** In the console page: clicks "実行" and waits until result `n` is drawn; resolves with the milliseconds. */
function timedRun(n, done) {
  const started = performance.now();
  document.querySelector('[data-testid=run-button]').click();
  const check = () => {
    const root = document.querySelector('.query-console');
    const drawn = root.dataset.results === String(n) && document.querySelector('.result-view .sheet-grid canvas');
    if (!drawn) return requestAnimationFrame(check);
    // Two frames more: the grid has painted its first rows.
    requestAnimationFrame(() => requestAnimationFrame(() => done({ ms: performance.now() - started, total: document.querySelector('.result-view').dataset.total })));
  };
  requestAnimationFrame(check);
}

const harness = await Harness.start();
const dir = await fixtureDir();
try {
  console.log(`load average at start: ${load()}   (2 cores, shared)`);
  const files = [];
  for (const n of sizes) files.push(await writeCsv(dir, `rows${n}.csv`, n, 3));
  const { program } = await harness.openAndSettle(files, { timeoutMs: 600000 });
  const pid = await program.pid();
  const mainHandle = await program.currentWindow();
  await program.click('button[aria-label="任意のSQLを実行"]');
  const consoleHandle = await waitFor(async () => (await program.windowHandles()).find((h) => h !== mainHandle), {
    what: 'the console window',
  });
  await program.switchToWindow(consoleHandle);
  await program.waitForScreen((s) => s.console?.editor === '', 'the console');

  // The sheets, told apart by their sizes.
  const ask = (query) =>
    program.executeAsync(
      `const [query, done] = arguments;
       fetch('/ipc/invoke_query_console', { method: 'POST', body: JSON.stringify({ query }) }).then((r) => r.json()).then(done);`,
      [query],
    );
  const tables = {};
  for (const [name] of await ask("SELECT name FROM sqlite_schema WHERE type = 'table' AND name LIKE 'T%'")) {
    const [[count]] = await ask(`SELECT count(*) FROM "${name}"`);
    tables[Number(count)] = name;
  }

  let results = 0;
  /** Measures `query` as an answer without bounds (unless `boundedOnly`), bounded, and in the console. */
  async function measure(label, query, { boundedOnly = false } = {}) {
    console.log(`\n== ${label}, load average ${load()}`);
    console.log(`memory before: ${describeMemory(await treeMemory(pid))}`);
    const calls = [[`bounded (limit ${rowLimit.toLocaleString('en-US')})`, { query, columns: true, limit: rowLimit }]];
    if (!boundedOnly) calls.unshift(['every row (no bound)', { query, columns: true }]);
    for (const [how, args] of calls) {
      await program.switchToWindow(mainHandle);
      await program.execute(startStallWatch);
      await program.switchToWindow(consoleHandle);
      const { value, peak } = await withPeakMemory(pid, () => program.executeAsync(timedCall, [args]));
      await program.switchToWindow(mainHandle);
      const mainStall = await program.execute(readStallWatch);
      await program.switchToWindow(consoleHandle);
      if (value.status !== 200) {
        console.log(`${how}: failed (${value.status} ${value.error ?? ''})`);
        continue;
      }
      console.log(
        `${how}: answer in the page ${value.ms.toFixed(0)} ms, parsed in ${value.parseMs.toFixed(0)} ms, ` +
          `${(value.bytes / 1048576).toFixed(1)} MB, ${value.rows} rows; peak memory ${describeMemory(peak)}; ` +
          `longest stall of the main window ${mainStall} ms`,
      );
    }

    // The console itself: type the query, run it, wait for the result tab to be drawn.
    await program.waitForScreen((s) => s.console && !s.console.running && s.settled, 'an idle console');
    if ((await program.screen()).console.active !== 'editor') {
      await program.clickAndWait({ xpath: "//*[@id='sql-editor-tabs']//*[@role='tab'][contains(., 'SQLエディタ')]" }, (s) => s.console.editor !== null, {
        what: 'the editor tab',
        repeatable: true,
      });
    }
    const editor = await program.find('.cm-content');
    await editor.click();
    await editor.type(Keys.CONTROL, 'a', Keys.NULL);
    await editor.type(query);
    await program.waitForScreen((s) => s.console.editor === query, 'the query typed');
    await program.switchToWindow(mainHandle);
    await program.execute(startStallWatch);
    await program.switchToWindow(consoleHandle);
    await program.execute(startStallWatch);
    results++;
    const { value, peak } = await withPeakMemory(pid, () => program.executeAsync(timedRun, [results]));
    const consoleStall = await program.execute(readStallWatch);
    await program.switchToWindow(mainHandle);
    const mainStall = await program.execute(readStallWatch);
    await program.switchToWindow(consoleHandle);
    const after = await treeMemory(pid);
    const shown = (await program.screen()).console.result;
    console.log(
      `console: result tab drawn ${value.ms.toFixed(0)} ms after the click, ${shown.rows.toLocaleString('en-US')} of ` +
        `${shown.total.toLocaleString('en-US')} rows shown${shown.cutNotice ? ` ("${shown.cutNotice}")` : ''}; ` +
        `longest stall of the console page ${consoleStall} ms, of the main window ${mainStall} ms; ` +
        `peak memory ${describeMemory(peak)}; after ${describeMemory(after)}`,
    );
  }

  const five = 'col_1, col_2, col_3, col_4, col_5';
  for (const n of sizes) {
    await measure(`${n.toLocaleString('en-US')} rows, 5 columns (table ${tables[n]})`, `SELECT ${five} FROM "${tables[n]}"`);
  }
  // A wide result: the largest sheet's five columns six times over.
  const largest = Math.max(...sizes);
  await measure(
    `${largest.toLocaleString('en-US')} rows, 30 columns (table ${tables[largest]})`,
    `SELECT ${Array(6).fill(five).join(', ')} FROM "${tables[largest]}"`,
    { boundedOnly: true },
  );
  console.log(`\nload average at end: ${load()}`);
} finally {
  await harness.stop();
  await removeFixtureDir(dir);
}
