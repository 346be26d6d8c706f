// What a keyboard paste of a large block costs the sheet view, and what its commit costs the core: a block of
// 10,000 rows x 10 columns pasted into a page of 50,000 rows of a sheet of 10 columns.
//
// - Pending: the view's own code from the paste event's text to the pending count: the block read from the
//   text (pastedBlock), the grid's store taking its cells as one undo step (GridStore.write), the pending
//   change built from the changes (applyCellChanges) and counted (pendingCount). The modules are the UI's
//   own, loaded through Vite; React is left out (it draws the visible rows of the grid and the toolbar's count
//   once, whatever the block's size), so this is the part that grows with the paste.
// - Commit: the statements the commit button sends (commitStatements), and `invoke_update` with them run by
//   the real core (the wire contract's command tool, an in-memory database as the program uses by default)
//   on a fresh sheet of 50,000 rows x 10 columns with the number and date indexes an imported sheet has,
//   timed from the call to its answer (the core reads the list from JSON as it does from the page).
//
// Three places for the block: inside the page (rows 20,001-30,000: 10,000 rows rewritten), across its end
// (from row 45,001: 5,000 rows rewritten, 5,000 appended after the last) and from its last row (9,999
// appended). Each figure is the median of the runs, with the slowest beside it; the machine's load average
// is printed with them.
//
// Run: node bench/edit_paste.mjs [runs=5]   (after building build/release; SHEETLARK_COMMAND_TOOL names
// another build's command tool)

import { spawn } from 'node:child_process';
import { loadavg } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const tool = path.resolve(root, process.env.SHEETLARK_COMMAND_TOOL ?? 'build/release/tests/command_tool');
const runs = Number(process.argv[2] ?? 5);

const PAGE_ROWS = 50_000;
const COLUMNS = 10;
const BLOCK_ROWS = 10_000;
const PLACES = [
  { name: 'inside the page (rows 20,001-30,000)', at: 20_000 },
  { name: 'across its end (from row 45,001, 5,000 rows appended)', at: 45_000 },
  { name: 'from its last row (9,999 rows appended)', at: 49_999 },
];

const load = () => loadavg().map((l) => l.toFixed(2)).join(' ');
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const figure = (list) => `median ${median(list).toFixed(0)} ms (slowest ${Math.max(...list).toFixed(0)} ms)`;

// ---- The UI's modules, as the program bundles them.
const vite = await createServer({
  root,
  configFile: false,
  logLevel: 'error',
  appType: 'custom',
  server: { middlewareMode: true, hmr: false, ws: false },
  optimizeDeps: { noDiscovery: true },
});
const load_ = (file) => vite.ssrLoadModule(file);
const { pastedBlock } = await load_('/ui/grid/pastedBlock.ts');
const { GridStore } = await load_('/ui/grid/gridStore.ts');
const { applyCellChanges, commitStatements, pageEditState, pendingCount } = await load_('/ui/sheet/editing/pendingEdits.ts');
const { dateColumn, numberColumn } = await load_('/ui/sheet/sheetLayout.ts');
const { sqlIdentifier } = await load_('/ui/sheet/editing/editStatements.ts');

// ---- The core's command tool, one call at a time.
const child = spawn(tool, [], { stdio: ['pipe', 'pipe', 'inherit'] });
child.on('error', (error) => {
  console.error(`cannot start ${tool}: ${error.message} (build it with cmake --build --preset release)`);
  process.exit(1);
});
const replies = [];
let waiting = null;
createInterface({ input: child.stdout }).on('line', (line) => {
  const reply = JSON.parse(line);
  if (waiting) {
    const resolve = waiting;
    waiting = null;
    resolve(reply);
  } else replies.push(reply);
});
function invoke(command, args) {
  return new Promise((resolve) => {
    waiting = resolve;
    child.stdin.write(JSON.stringify({ command, args }) + '\n');
  });
}
async function must(command, args) {
  const reply = await invoke(command, args);
  if (reply.status !== 'ok') throw new Error(`${command} failed: ${JSON.stringify(reply.json)}`);
  return reply.json;
}

const origins = Array.from({ length: COLUMNS }, (_, i) => `col_${i + 1}`);

/** A fresh sheet of PAGE_ROWS rows with a text and a number in every cell, indexed as an import leaves it. */
async function makeSheet() {
  const table = await must('invoke_create_sheet', { column: COLUMNS, record: PAGE_ROWS });
  // The sheet is written by one statement in the background: its rows all appear at once.
  for (;;) {
    const reply = await invoke('invoke_info', { table });
    if (reply.status === 'ok' && reply.json.total === PAGE_ROWS) break;
    await new Promise((r) => setTimeout(r, 20));
  }
  const t = sqlIdentifier(table);
  const sets = origins.map((o) => `${sqlIdentifier(o)} = 'v' || id, ${sqlIdentifier(numberColumn(o))} = id`).join(', ');
  await must('invoke_query_console', { query: `UPDATE ${t} SET ${sets}` });
  for (const o of origins) {
    for (const shadow of [numberColumn(o), dateColumn(o)]) {
      await must('invoke_query_console', { query: `CREATE INDEX ${sqlIdentifier(`bench_${table}_${shadow}`)} ON ${t} (${sqlIdentifier(shadow)})` });
    }
  }
  return table;
}

// The pasted text as a spreadsheet program copies it: numbers and texts, one line per row.
const text =
  Array.from({ length: BLOCK_ROWS }, (_, i) =>
    Array.from({ length: COLUMNS }, (_, j) => (j % 2 === 0 ? `${i}.${j}` : `p${i}_${j} it's`)).join('\t'),
  ).join('\r\n') + '\r\n';

const pageData = () => Array.from({ length: PAGE_ROWS }, (_, r) => origins.map(() => `v${r + 1}`));
const ids = Array.from({ length: PAGE_ROWS }, (_, r) => r + 1);

console.log(
  `paste of ${BLOCK_ROWS.toLocaleString('en')} rows x ${COLUMNS} columns (${(text.length / 1e6).toFixed(1)} MB of text) into a page of ` +
    `${PAGE_ROWS.toLocaleString('en')} rows; ${runs} runs; load average ${load()}`,
);
try {
  for (const place of PLACES) {
    const pending = [];
    const statements = [];
    const commits = [];
    let listSize = 0;
    for (let run = 0; run < runs; run++) {
      const table = await makeSheet();
      const store = new GridStore(pageData(), COLUMNS);
      let state = pageEditState(ids, ids, -1);
      const context = { table, shownOrigins: origins };

      let t0 = performance.now();
      const block = pastedBlock(text);
      const cells = block.flatMap((line, i) => line.map((value, j) => ({ row: place.at + i, col: j, value })));
      const changes = store.write(cells);
      state = applyCellChanges(state, changes, context);
      const count = pendingCount(state);
      pending.push(performance.now() - t0);
      if (count !== 1) throw new Error(`the paste gave ${count} pending changes, not one`);

      t0 = performance.now();
      const list = commitStatements(state, table);
      statements.push(performance.now() - t0);
      listSize = list.reduce((n, s) => n + s.length, 0);

      t0 = performance.now();
      await must('invoke_update', { table, list });
      commits.push(performance.now() - t0);

      const [[live, written]] = await must('invoke_query_console', {
        query: `SELECT COUNT(*), SUM(${sqlIdentifier('col_2')} LIKE 'p%') FROM ${sqlIdentifier(table)} WHERE deleted_at IS NULL`,
      });
      const appended = Math.max(0, place.at + BLOCK_ROWS - PAGE_ROWS);
      if (Number(live) !== PAGE_ROWS + appended || Number(written) !== BLOCK_ROWS) {
        throw new Error(`the commit left ${live} rows, ${written} of them pasted`);
      }
      await must('invoke_remove', { table });
    }
    console.log(`\n${place.name}: ${(listSize / 1e6).toFixed(1)} MB of statements`);
    console.log(`  pending (paste to pending count):  ${figure(pending)}   target < 1000 ms`);
    console.log(`  commit statements (commit button): ${figure(statements)}`);
    console.log(`  invoke_update (call to answer):    ${figure(commits)}   target < 2000 ms (with the statements above)`);
  }
  console.log(`\nload average after: ${load()}`);
} finally {
  child.stdin.end();
  await vite.close();
}
