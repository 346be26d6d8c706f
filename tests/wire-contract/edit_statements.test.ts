// The statements the sheet view builds from edits, run by the real core on a real sheet: texts and their
// number and date forms land exactly, new rows land between the right neighbours in the sheet's order with
// ordinals no other row has, removed rows are the ones the grid removed, and a failed commit changes nothing.
import { describe, expect, it } from 'vitest';
import {
  applyCellChanges,
  applyRowInsertion,
  applyRowRemoval,
  commitStatements,
  pageEditState,
  type EditState,
} from '../../ui/sheet/editing/pendingEdits';
import { headerRowStatements } from '../../ui/sheet/headerRow';
import { call, run, type Call, type Reply } from './commandTool';

const TABLE = 'Tcontract';
const context = { table: TABLE, shownOrigins: ['col_1', 'col_2', 'col_3'] };
// The sheet the tool starts with: ids 1 to 3 at ordinals 1 to 3, texts a, b, c in col_1.
const page = () => pageEditState([1, 2, 3], [1, 2, 3], -1);

const typed = (state: EditState, row: number, col: number, newValue: string) =>
  applyCellChanges(state, [{ row, col, oldValue: '?', newValue }], context);

const commit = (state: EditState) => call('invoke_update', { table: TABLE, list: commitStatements(state, TABLE) });
const console = (query: string) => call('invoke_query_console', { query });
const LIVE_ROWS = `SELECT id, ordinal, col_1 FROM "${TABLE}" WHERE deleted_at IS NULL ORDER BY ordinal, id`;

function rowsOf(reply: Reply): string[][] {
  expect(reply.status, JSON.stringify(reply.json)).toBe('ok');
  return reply.json as string[][];
}

async function runAll(calls: Call[]): Promise<Reply[]> {
  const replies = await run(calls);
  expect(replies).toHaveLength(calls.length);
  return replies;
}

/** The live rows in the sheet's order: col_1 texts, after checking ids and ordinals are distinct. */
function checkedOrder(rows: string[][]): string[] {
  expect(new Set(rows.map((r) => r[0])).size).toBe(rows.length);
  expect(new Set(rows.map((r) => r[1])).size).toBe(rows.length);
  rows.forEach((r) => expect(Number(r[0])).toBeGreaterThan(0));
  return rows.map((r) => r[2]);
}

describe('edits committed to a real sheet', () => {
  it('writes texts exactly with their number and date forms', async () => {
    let state = typed(page(), 0, 0, "O'Brien's 12 \"x\"");
    state = typed(state, 1, 0, ' 3.5kg');
    state = typed(state, 2, 0, '2024-01-05 12:00:00');
    state = typed(state, 2, 1, 'a\0b');
    const [update, rows] = await runAll([
      commit(state),
      console(`SELECT col_1, col_1_real, col_1_date, hex(col_2) FROM "${TABLE}" ORDER BY id`),
    ]);
    expect(update.status, JSON.stringify(update.json)).toBe('ok');
    expect(rowsOf(rows)).toEqual([
      ["O'Brien's 12 \"x\"", '', '', '31'],
      [' 3.5kg', '3.5', '', '32'],
      // the NUL inside the text is kept: a, NUL, b
      ['2024-01-05 12:00:00', '2024', '1704456000', '610062'],
    ]);
  });

  it('puts new rows between their neighbours, also when numbers and stored ordinals differ', async () => {
    // Row b deleted, and row c moved in the sheet's order to 2.5: the page shows a, c with numbers 1, 2.
    const setup = [
      console(`UPDATE "${TABLE}" SET deleted_at = 1 WHERE id = 2`),
      console(`UPDATE "${TABLE}" SET ordinal = 2.5 WHERE id = 3`),
      console(`INSERT INTO "${TABLE}" (ordinal, col_1) VALUES (2.75, 'd')`),
    ];
    let state = pageEditState([1, 3], [1, 2], -1);
    state = applyRowInsertion(state, 2, 2, context); // below c (the page's last row, d follows on the next page)
    state = applyRowInsertion(state, 0, 1, context); // above a
    state = applyRowInsertion(state, 2, 1, context); // between a and c
    // grid: top, a, mid, c, below1, below2
    state = typed(state, 0, 0, 'top');
    state = typed(state, 2, 0, 'mid');
    state = typed(state, 4, 0, 'below1');
    state = typed(state, 5, 0, 'below2');
    // A paste past the last row appends two more rows after it.
    state = applyCellChanges(
      state,
      [
        { row: 6, col: 0, oldValue: '', newValue: 'appended1' },
        { row: 7, col: 0, oldValue: '', newValue: 'appended2' },
      ],
      context,
    );
    expect(state.rows.map((r) => r.id)).toEqual([-3, 1, -4, 3, -1, -2, -5, -6]);
    const replies = await runAll([...setup, commit(state), console(LIVE_ROWS)]);
    expect(replies[3].status, JSON.stringify(replies[3].json)).toBe('ok');
    expect(checkedOrder(rowsOf(replies[4]))).toEqual(['top', 'a', 'mid', 'c', 'below1', 'below2', 'appended1', 'appended2', 'd']);
  });

  it('makes room when the gap between two rows is too narrow, and finds each new row by its id', async () => {
    const setup = [console(`UPDATE "${TABLE}" SET ordinal = 1 + 1e-15 WHERE id = 2`)];
    let state = applyRowInsertion(page(), 1, 3, context);
    state = applyRowInsertion(state, 1, 2, context);
    const rows = state.rows;
    for (let i = 0; i < rows.length; i++) {
      const row = rows.get(i);
      if (row !== undefined && row.id < 0) state = typed(state, i, 0, `n${-row.id}`);
    }
    const replies = await runAll([...setup, commit(state), console(LIVE_ROWS), console(`INSERT INTO "${TABLE}" (ordinal, col_1) VALUES (9, 'z')`), console(LIVE_ROWS)]);
    expect(replies[1].status, JSON.stringify(replies[1].json)).toBe('ok');
    expect(checkedOrder(rowsOf(replies[2]))).toEqual(['a', 'n4', 'n5', 'n1', 'n2', 'n3', 'b', 'c']);
    // The new rows took ids after the sheet's, and the sheet's next own row still gets a fresh one.
    expect(replies[3].status).toBe('ok');
    expect(checkedOrder(rowsOf(replies[4]))).toHaveLength(9);
  });

  it('gives rows to a page that had none', async () => {
    const setup = [console(`DELETE FROM "${TABLE}"`)];
    let state = applyCellChanges(
      pageEditState([], [], -1),
      [0, 1].map((row) => ({ row, col: 1, oldValue: '', newValue: `r${row}` })),
      context,
    );
    state = applyRowInsertion(state, 0, 1, context);
    const replies = await runAll([...setup, commit(state), console(`SELECT col_1, col_2 FROM "${TABLE}" ORDER BY ordinal, id`)]);
    expect(replies[1].status, JSON.stringify(replies[1].json)).toBe('ok');
    expect(rowsOf(replies[2])).toEqual([
      ['', ''],
      ['', 'r0'],
      ['', 'r1'],
    ]);
  });

  it('writes a paste that appends more rows than one statement holds, each row once, in order', async () => {
    // Rows 2 (c) to 2,501: c's second cell, then 2,500 rows appended after it with texts, numbers and dates.
    const changes = Array.from({ length: 2501 }, (_, i) => [
      { row: 2 + i, col: 0, oldValue: i === 0 ? 'c' : '', newValue: i === 0 ? 'c' : `p${i}` },
      { row: 2 + i, col: 1, oldValue: i === 0 ? '3' : '', newValue: i % 2 === 0 ? `${i}.5kg` : `2024-01-0${1 + (i % 9)}` },
    ]).flat();
    const state = applyCellChanges(page(), changes, context);
    const replies = await runAll([
      commit(state),
      console(`SELECT COUNT(*), COUNT(DISTINCT ordinal), MIN(id), MAX(id) FROM "${TABLE}"`),
      console(`SELECT col_1, col_2, col_2_real, col_2_date, col_3 FROM "${TABLE}" ORDER BY ordinal, id LIMIT 5 OFFSET 1`),
      console(`SELECT col_1, col_2_real FROM "${TABLE}" ORDER BY ordinal DESC, id DESC LIMIT 1`),
    ]);
    expect(replies[0].status, JSON.stringify(replies[0].json)).toBe('ok');
    expect(rowsOf(replies[1])).toEqual([['2503', '2503', '1', '2503']]);
    expect(rowsOf(replies[2])).toEqual([
      ['b', '2', '2', '', 'y'],
      ['c', '0.5kg', '0.5', '', 'z'],
      ['p1', '2024-01-02', '2024', '1704153600', ''],
      ['p2', '2.5kg', '2.5', '', ''],
      ['p3', '2024-01-04', '2024', '1704326400', ''],
    ]);
    expect(rowsOf(replies[3])).toEqual([['p2500', '2500.5']]);
  });

  it('marks deleted exactly the rows removed, new ones too', async () => {
    let state = applyRowInsertion(page(), 3, 1, context);
    state = applyRowRemoval(state, [2, 0, 3], context, 1700000000);
    const replies = await runAll([commit(state), console(`SELECT col_1 FROM "${TABLE}" WHERE deleted_at IS NULL ORDER BY ordinal`)]);
    expect(replies[0].status, JSON.stringify(replies[0].json)).toBe('ok');
    expect(rowsOf(replies[1])).toEqual([['b']]);
  });

  it('applies nothing when a statement fails, and the same list applies once afterwards', async () => {
    let state = applyRowInsertion(page(), 3, 1, context);
    state = typed(state, 3, 0, 'new');
    state = typed(state, 0, 0, 'changed');
    const replies = await runAll([
      console(`ALTER TABLE "${TABLE}" RENAME TO "Tmoved"`),
      console(`CREATE TABLE "${TABLE}" (id INTEGER PRIMARY KEY, ordinal REAL, deleted_at INTEGER, col_1 TEXT)`),
      commit(state),
      console(`DROP TABLE "${TABLE}"`),
      console(`ALTER TABLE "Tmoved" RENAME TO "${TABLE}"`),
      console(LIVE_ROWS),
      commit(state),
      console(LIVE_ROWS),
    ]);
    expect(replies[2].status).toBe('failed');
    expect(String(replies[2].json)).toContain('col_2');
    expect(checkedOrder(rowsOf(replies[5]))).toEqual(['a', 'b', 'c']);
    expect(replies[6].status, JSON.stringify(replies[6].json)).toBe('ok');
    expect(checkedOrder(rowsOf(replies[7]))).toEqual(['changed', 'b', 'c', 'new']);
  });

  it('makes the first row the header row, which the core then keeps out of the rows, and takes it back', async () => {
    const info = () => call('invoke_info', { table: TABLE });
    const replies = await runAll([
      call('invoke_update', { table: TABLE, list: headerRowStatements(TABLE, 1) }),
      info(),
      console(LIVE_ROWS),
      // A second header row replaces the first, which is a data row again.
      call('invoke_update', { table: TABLE, list: headerRowStatements(TABLE, 2) }),
      info(),
      call('invoke_update', { table: TABLE, list: headerRowStatements(TABLE, null) }),
      info(),
    ]);
    for (const r of replies) expect(r.status, JSON.stringify(r.json)).toBe('ok');
    expect(replies[1].json).toMatchObject({ total: 2, header: ['a', '1', 'x'] });
    expect(checkedOrder(rowsOf(replies[2]))).toEqual(['b', 'c']);
    expect(replies[4].json).toMatchObject({ total: 2, header: ['b', '2', 'y'] });
    expect(replies[6].json).toMatchObject({ total: 3 });
    expect(replies[6].json).not.toHaveProperty('header');
  });
});
