// Loading files and working on sheets through the running program's bridge:
// the import's events in order, a failed load that leaves the other sheets
// usable, and the sheet commands (page, update, console, rename, export, remove).
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { Harness, waitFor } from './harness.mjs';

describe('sheets through the bridge', () => {
  let harness;
  let program;
  let dir;

  const call = async (command, args) => {
    const answer = await program.pageFetch('/ipc/' + command, JSON.stringify(args));
    return { status: answer.status, value: JSON.parse(answer.body) };
  };
  const ok = async (command, args) => {
    const answer = await call(command, args);
    assert.equal(answer.status, 200, `${command}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  };
  const events = () => program.execute('return window.__events');
  const waitForEvent = (name, match) =>
    waitFor(async () => (await events()).find((e) => e.name === name && match(e.detail)), {
      timeoutMs: 30000,
      what: name,
    });

  before(async () => {
    dir = await mkdtemp(path.join(tmpdir(), 'sheetlark-e2e-sheets-'));
    harness = await Harness.start();
    program = await harness.launch();
    await waitFor(() => program.execute('return document.readyState === "complete"'), { what: 'the page' });
    await program.execute(`window.__events = [];
      for (const name of ['emit-first', 'emit-open', 'emit-error', 'emit-finish']) {
        window.addEventListener(name, (e) => window.__events.push({ name, detail: e.detail }));
      }`);
  });
  after(async () => {
    await harness?.stop();
    await rm(dir, { recursive: true, force: true });
  });

  let table;

  it('loads a file in batches: emit-first, then emit-open with the table name', async () => {
    const lines = Array.from({ length: 2500 }, (_, i) => `${i + 1},"name, ${i + 1}",2024-01-05`);
    const file = path.join(dir, 'rows.csv');
    await writeFile(file, lines.join('\r\n') + '\r\n');
    table = await ok('invoke_open', { file });
    assert.match(table, /^T[A-Za-z0-9]{8}$/);
    await waitForEvent('emit-open', (detail) => detail === table);
    const names = (await events()).map((e) => e.name);
    assert.deepEqual(names, ['emit-first', 'emit-open']);
    assert.deepEqual(await ok('invoke_info', { table }), { total: 2500, columns: ['col_1', 'col_2', 'col_3'] });
  });

  it('reports a failed load and keeps the other sheets usable', async () => {
    const failed = await ok('invoke_open', { file: dir });
    const error = await waitForEvent('emit-error', (detail) => detail.table === failed);
    assert.ok(error.detail.message.length > 0);
    const page = await ok('invoke_select', {
      table, columns: ['col_2', 'col_1'], offset: 1499, limit: 2, order: {}, filters: [],
    });
    assert.deepEqual(page.data, [['name, 1500', '1500'], ['name, 1501', '1501']]);
    assert.deepEqual(page.ordinals, [1500, 1501]);
  });

  it('applies updates, answers free SQL, renames, exports and removes', async () => {
    const quoted = `"${table}"`;
    await ok('invoke_update', { table, list: [`UPDATE ${quoted} SET col_2 = '日本語' WHERE ordinal = 1`] });
    const failed = await call('invoke_update', { table, list: ['SELECT 1; SELECT 2'] });
    assert.deepEqual(failed, { status: 400, value: 'Multiple statements provided' });
    assert.deepEqual(await ok('invoke_query_console', { query: `SELECT col_2, 1e21, x'00ff' FROM ${quoted} LIMIT 1` }),
      [['日本語', '1000000000000000000000', '[0, 255]']]);

    const renamed = 'Sheet "one"';
    await ok('invoke_table_name_change', { old: table, new: renamed });
    const exported = path.join(dir, 'out.csv');
    await ok('invoke_export', {
      filename: exported, table: renamed, columns: ['col_2'], limit: 1, offset: 0, encoding: 'Shift-JIS',
    });
    await waitForEvent('emit-finish', () => true);
    // "日本語" in Shift_JIS, quoted, CR LF, no byte order mark.
    assert.deepEqual([...(await readFile(exported))], [0x22, 0x93, 0xfa, 0x96, 0x7b, 0x8c, 0xea, 0x22, 0x0d, 0x0a]);

    assert.equal(await ok('invoke_remove', { table: renamed }), null);
    assert.equal(await ok('invoke_remove', { table: renamed }), null);
    const gone = await call('invoke_info', { table: renamed });
    assert.equal(gone.status, 400);
    assert.match(gone.value, /no such table/);
  });
});
