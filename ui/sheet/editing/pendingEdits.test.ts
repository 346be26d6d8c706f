import { describe, expect, it } from 'vitest';
import {
  applyCellChanges,
  applyRowInsertion,
  applyRowRemoval,
  commitStatements,
  committedEditState,
  pageEditState,
  pendingCount,
  redoEdit,
  undoEdit,
  type EditState,
} from './pendingEdits';

const context = { table: 'T"x', shownOrigins: ['col_1', 'col_2'] };
const page = () => pageEditState([10, 20, 30], [1, 2, 3], -1);
const ids = (state: EditState) => state.rows.map((r) => r.id);
const edit = (state: EditState, row: number, col: number, newValue: string, oldValue = 'old') =>
  applyCellChanges(state, [{ row, col, oldValue, newValue }], context);

describe('cell changes', () => {
  it('gives one UPDATE per changed row with the cells that changed, found by id', () => {
    const state = applyCellChanges(
      page(),
      [
        { row: 1, col: 1, oldValue: 'a', newValue: "it's" },
        { row: 1, col: 0, oldValue: 'b', newValue: '12abc' },
        { row: 0, col: 0, oldValue: 'same', newValue: 'same' },
        { row: 1, col: 1, oldValue: "it's", newValue: '2024-01-05' },
      ],
      context,
    );
    expect(state.pending).toHaveLength(1);
    expect(state.pending[0].sql).toEqual([
      {
        rowId: 20,
        sql:
          'UPDATE "T""x" SET "col_2" = \'2024-01-05\', "col_2_real" = 2024, "col_2_date" = 1704412800, ' +
          '"col_1" = \'12abc\', "col_1_real" = 12, "col_1_date" = NULL WHERE id = 20',
      },
    ]);
    expect(commitStatements(state, context.table)).toEqual([state.pending[0].sql[0].sql]);
  });

  it('keeps a text with quotes and NUL characters as an exact expression', () => {
    const [entry] = edit(page(), 0, 0, "a'\0b").pending[0].sql;
    expect(entry.sql).toContain(`"col_1" = ('a''' || char(0) || 'b')`);
  });

  it('records an edit that changes nothing as a step without statements, not counted', () => {
    const state = edit(edit(page(), 0, 0, 'x'), 0, 0, 'x', 'x');
    expect(state.pending.map((c) => c.sql.length)).toEqual([1, 0]);
    expect(pendingCount(state)).toBe(1);
  });

  it('appends rows for changes past the last row, after the last row', () => {
    const state = applyCellChanges(page(), [{ row: 4, col: 0, oldValue: '', newValue: 'v' }], context);
    expect(ids(state)).toEqual([10, 20, 30, -1, -2]);
    expect(state.nextTempId).toBe(-3);
    const statements = state.pending[0].sql.map((e) => e.sql);
    expect(statements).toHaveLength(2); // room, one INSERT of both rows with their texts
    expect(statements[1]).toMatch(
      /^INSERT INTO "T""x" \(id, ordinal, "col_1", "col_1_real", "col_1_date", "col_2", "col_2_real", "col_2_date"\) WITH .*WHERE id = 30\)/,
    );
    // ids -1 and -2, ordinals at 1/3 and 2/3 of the gap; the first row empty, the second with its text
    expect(statements[1]).toMatch(
      / AS \(VALUES \(1, '', NULL, NULL, '', NULL, NULL\), \(2, 'v', NULL, NULL, '', NULL, NULL\)\) SELECT 0 - i, lo \+ \(hi - lo\) \* i \/ 3\.0, c0, n0, d0, c1, n1, d1 FROM gap, v$/,
    );
    expect(commitStatements(state, context.table).at(-1)).toBe(
      'UPDATE "T""x" SET id = COALESCE((SELECT MAX(id) FROM "T""x" WHERE id > 0), 0) - id WHERE id BETWEEN -2 AND -1',
    );
  });
});

describe('row insertion and removal', () => {
  it.each([
    ['above the first row', 0, 2, [-1, -2, 10, 20, 30], 'before'],
    ['below the last row', 3, 1, [10, 20, 30, -1], 'after 30'],
    ['between rows', 1, 1, [10, -1, 20, 30], 'after 10'],
  ])('%s', (_name, at, count, expectedIds, place) => {
    const state = applyRowInsertion(page(), at, count, context);
    expect(ids(state)).toEqual(expectedIds);
    expect(state.rows.filter((r) => r.id < 0).every((r) => r.position === null)).toBe(true);
    expect(state.pending).toHaveLength(1);
    const insert = state.pending[0].sql[1].sql;
    expect(insert).toContain(place === 'before' ? 'WHERE id = 10' : `WHERE id = ${place.split(' ')[1]}`);
    expect(insert).toContain(`/ ${count + 1}.0`);
  });

  it('removes the rows of every range, each marked deleted once', () => {
    const state = applyRowRemoval(page(), [2, 0, 2], context, 1700000000.9);
    expect(ids(state)).toEqual([20]);
    expect(state.pending[0].sql.map((e) => e.sql)).toEqual([
      'UPDATE "T""x" SET deleted_at = 1700000000 WHERE id = 10',
      'UPDATE "T""x" SET deleted_at = 1700000000 WHERE id = 30',
    ]);
  });
});

describe('undo and redo', () => {
  it('move whole steps and keep the rows aligned with the grid', () => {
    let state = applyRowInsertion(page(), 1, 2, context);
    state = edit(state, 1, 0, 'new');
    state = applyRowRemoval(state, [0, 3], context, 0);
    expect(ids(state)).toEqual([-1, -2, 30]);
    const steps: Array<[(s: EditState) => EditState, number[], number]> = [
      [undoEdit, [10, -1, -2, 20, 30], 2],
      [undoEdit, [10, -1, -2, 20, 30], 1],
      [undoEdit, [10, 20, 30], 0],
      [undoEdit, [10, 20, 30], 0],
      [redoEdit, [10, -1, -2, 20, 30], 1],
      [redoEdit, [10, -1, -2, 20, 30], 2],
      [redoEdit, [-1, -2, 30], 3],
      [redoEdit, [-1, -2, 30], 3],
    ];
    for (const [step, expectedIds, pending] of steps) {
      state = step(state);
      expect(ids(state)).toEqual(expectedIds);
      expect(pendingCount(state)).toBe(pending);
    }
  });

  it('a new action after an undo forgets the redo list but never reuses a temporary id', () => {
    let state = undoEdit(applyRowInsertion(page(), 0, 2, context));
    state = applyRowInsertion(state, 0, 1, context);
    expect(state.redo).toHaveLength(0);
    expect(ids(state)).toEqual([-3, 10, 20, 30]);
    expect(commitStatements(state, context.table).at(-1)).toMatch(/BETWEEN -3 AND -3$/);
  });
});

describe('after a commit, until the next page', () => {
  // The rows added in the view have their real ids now, in the sheet only: a statement built from the
  // rows on screen would find no row, so every action is refused.
  const committed = () => {
    let state = applyRowInsertion(page(), 3, 1, context);
    state = edit(state, 3, 0, 'new');
    return committedEditState(undoEdit(edit(state, 0, 0, 'x')));
  };

  it('nothing is pending or can be redone', () => {
    const state = committed();
    expect(state.pending).toEqual([]);
    expect(state.redo).toEqual([]);
    expect(ids(state)).toEqual([10, 20, 30, -1]);
    expect(commitStatements(state, context.table)).toEqual([]);
  });

  it.each<[string, (s: EditState) => EditState]>([
    ['a typed edit of a row added before the commit', (s) => edit(s, 3, 1, 'lost')],
    ['a paste past the last row', (s) => applyCellChanges(s, [{ row: 5, col: 0, oldValue: '', newValue: 'v' }], context)],
    ['rows inserted below an added row', (s) => applyRowInsertion(s, 4, 1, context)],
    ['an added row removed', (s) => applyRowRemoval(s, [3], context, 0)],
    ['an undo', undoEdit],
    ['a redo', redoEdit],
  ])('%s is refused', (_name, action) => {
    const state = committed();
    expect(action(state)).toBe(state);
  });

  it('the next page takes edits again, with temporary ids never used before', () => {
    const before = committed();
    const state = applyRowInsertion(pageEditState([10, 20, 30, 31], [1, 2, 3, 4], before.nextTempId), 4, 1, context);
    expect(ids(state)).toEqual([10, 20, 30, 31, -2]);
    expect(pendingCount(state)).toBe(1);
  });
});
