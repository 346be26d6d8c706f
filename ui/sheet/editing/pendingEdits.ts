// The unsaved edits of the page on screen: one `PendingChange` per action the grid can undo (a typed edit,
// a paste, a fill, inserting rows, removing rows), each with the statements that carry it to the sheet and
// the change it made to the list of grid rows. Undo and redo in the grid move whole changes between the
// pending list and the redo list and replay their row changes, so `rows` stays aligned with the grid's rows.
//
// Why two histories: the grid's store keeps the texts it draws and undoes them itself (the console's result
// grid has the same undo and no sheet behind it), and knows nothing of ids or SQL; this state keeps what only
// the sheet view needs, the statements and the rows' ids. The view replays each grid action, undo and redo
// here, so the two lists must stay step for step in line (undoHistories.test.ts drives both and fails when
// they drift): an action the grid records but that changes nothing in the sheet (typing the text a cell
// already had) still gets its change here, without statements.
//
// A large page holds only the rows whose block has arrived (see pageRows.ts): every action is on rows the
// user sees, so they are held; the view fills and lets go of the others as blocks come and go.
//
// Once a commit went through, the rows on screen no longer say how to find them in the sheet (rows added in
// the view got their real ids), so the state takes no edits until the next page arrives.

import type { CellChange } from '../../grid/gridTypes';
import { PageRows, type RowShift } from '../../grid/pageRows';
import {
  cellUpdateStatement,
  newRowIdsStatement,
  newRowStatements,
  removalStatement,
  type CellWrite,
  type NewRowPlace,
} from './editStatements';

/** One grid row: its id (negative for a row added in the view) and its number in the sheet (null: new). */
export interface RowRef {
  id: number;
  position: number | null;
}

/** One edit statement and the row it concerns. */
export interface SqlEntry {
  /** the id of the row the statement concerns; not sent */
  rowId: number;
  sql: string;
}

/** Rows put into or taken out of the grid's row list at `at`. */
export interface RowListEdit {
  kind: 'insert' | 'remove';
  at: number;
  rows: RowRef[];
}

/** One undo step of unsaved edits. */
export interface PendingChange {
  sql: SqlEntry[];
  /** applied in order; undone back to front */
  rowEdits: RowListEdit[];
}

export interface EditState {
  /** one entry per grid row; rows whose block has not arrived are not held */
  rows: PageRows<RowRef>;
  pending: PendingChange[];
  redo: PendingChange[];
  /** the next temporary id; only ever decreases while the view lives */
  nextTempId: number;
  /** the edits were committed and the page not loaded since: its rows take no edits */
  outdated: boolean;
}

/** What the statements of an action need to know of the sheet. */
export interface EditContext {
  table: string;
  /** cell column names of the grid's columns, in screen order */
  shownOrigins: readonly string[];
}

/** The edit state of a page that just arrived: its rows, nothing pending. */
export function pageEditState(
  ids: readonly number[],
  positions: readonly number[],
  nextTempId: number,
  length = ids.length,
): EditState {
  const rows = PageRows.empty<RowRef>(length);
  ids.forEach((id, i) => rows.set(i, { id, position: positions[i] ?? null }));
  return { rows, pending: [], redo: [], nextTempId, outdated: false };
}

/** The grid rows put in or taken out since the page arrived, oldest first (undone ones not counted). */
export function rowShifts(state: EditState): RowShift[] {
  return state.pending.flatMap((change) =>
    change.rowEdits.map((edit): RowShift => ({ kind: edit.kind, at: edit.at, count: edit.rows.length })),
  );
}

/** After a commit that went through: nothing pending, and no edits until the page is loaded again. */
export function committedEditState(state: EditState): EditState {
  return { ...state, pending: [], redo: [], outdated: true };
}

function applyRowEdit(rows: PageRows<RowRef>, edit: RowListEdit): PageRows<RowRef> {
  return edit.kind === 'insert' ? rows.spliced(edit.at, 0, edit.rows) : rows.spliced(edit.at, edit.rows.length);
}

function invert(edit: RowListEdit): RowListEdit {
  return { ...edit, kind: edit.kind === 'insert' ? 'remove' : 'insert' };
}

/** A new action: its change goes on the pending list, and what was undone can no longer be redone. */
function record(state: EditState, change: PendingChange, nextTempId = state.nextTempId): EditState {
  if (state.outdated) return state;
  const rows = change.rowEdits.reduce(applyRowEdit, state.rows);
  return { ...state, rows, pending: [...state.pending, change], redo: [], nextTempId };
}

/** Where rows put into the grid at `at` go in the sheet's order. */
function placeAt(rows: PageRows<RowRef>, at: number): NewRowPlace {
  const above = at > 0 ? rows.get(Math.min(at, rows.length) - 1) : undefined;
  if (above) return { after: above.id };
  const below = rows.get(Math.max(0, at));
  if (below) return { before: below.id };
  return { atEnd: true };
}

/** `count` new rows at `at`; `cells`: their texts by cell column, for rows a paste or an edit appends. */
function newRows(
  state: EditState,
  at: number,
  count: number,
  context: EditContext,
  cells?: ReadonlyArray<ReadonlyMap<string, string> | undefined>,
) {
  const ids = Array.from({ length: count }, (_, k) => state.nextTempId - k);
  const statements = newRowStatements(context.table, { place: placeAt(state.rows, at), ids }, context.shownOrigins, cells);
  return {
    sql: statements.map((sql, i) => ({ rowId: ids[Math.max(0, i - 1)], sql })),
    edit: { kind: 'insert', at, rows: ids.map((id) => ({ id, position: null })) } satisfies RowListEdit,
    nextTempId: state.nextTempId - count,
  };
}

/**
 * A batch of cell changes from the grid (a typed edit, a paste, a fill). Rows the grid appended for it
 * (past the last row) become new rows after the last one, inserted with their texts; each other changed
 * row gets one UPDATE of the cells that changed.
 */
export function applyCellChanges(state: EditState, changes: readonly CellChange[], context: EditContext): EditState {
  if (state.outdated) return state;
  const sql: SqlEntry[] = [];
  const rowEdits: RowListEdit[] = [];
  let nextTempId = state.nextTempId;
  const rows = state.rows;
  // The cells of each row, in the order the rows first changed; a cell changed twice keeps its last text.
  const byRow = new Map<number, Map<string, string>>();
  let needed = 0;
  for (const change of changes) {
    needed = Math.max(needed, change.row + 1);
    const origin = context.shownOrigins[change.col];
    if (origin === undefined || change.oldValue === change.newValue) continue;
    const cells = byRow.get(change.row) ?? new Map<string, string>();
    cells.set(origin, change.newValue);
    byRow.set(change.row, cells);
  }
  if (needed > rows.length) {
    const count = needed - rows.length;
    const cells = Array.from({ length: count }, (_, k) => byRow.get(rows.length + k));
    const added = newRows(state, rows.length, count, context, cells);
    sql.push(...added.sql);
    rowEdits.push(added.edit);
    nextTempId = added.nextTempId;
  }
  for (const [row, cells] of byRow) {
    const ref = rows.get(row);
    if (ref === undefined) continue;
    const id = ref.id;
    const writes: CellWrite[] = [...cells].map(([origin, text]) => ({ origin, text }));
    sql.push({ rowId: id, sql: cellUpdateStatement(context.table, id, writes) });
  }
  return record(state, { sql, rowEdits }, nextTempId);
}

/** `count` empty rows put into the grid at `at` (above or below the selection). */
export function applyRowInsertion(state: EditState, at: number, count: number, context: EditContext): EditState {
  if (count <= 0 || state.outdated) return state;
  const added = newRows(state, Math.min(Math.max(0, at), state.rows.length), count, context);
  return record(state, { sql: added.sql, rowEdits: [added.edit] }, added.nextTempId);
}

/** The grid rows `gridRows` (any order) removed from the grid; the sheet marks them deleted at `seconds`. */
export function applyRowRemoval(state: EditState, gridRows: readonly number[], context: EditContext, seconds: number): EditState {
  // Only rows held: the view takes rows out only once their blocks are there.
  const chosen = [...new Set(gridRows)].filter((r) => state.rows.has(r)).sort((a, b) => a - b);
  if (chosen.length === 0 || state.outdated) return state;
  const sql = chosen.map((r) => {
    const id = state.rows.get(r)!.id;
    return { rowId: id, sql: removalStatement(context.table, id, seconds) };
  });
  // Bottom to top, so every position is still the row's own when it is taken out.
  const rowEdits = [...chosen].reverse().map((r): RowListEdit => ({ kind: 'remove', at: r, rows: [state.rows.get(r)!] }));
  return record(state, { sql, rowEdits });
}

/** After one undo step of the grid: its newest change goes to the redo list. */
export function undoEdit(state: EditState): EditState {
  const change = state.pending.at(-1);
  if (!change) return state;
  const rows = [...change.rowEdits].reverse().map(invert).reduce(applyRowEdit, state.rows);
  return { ...state, rows, pending: state.pending.slice(0, -1), redo: [...state.redo, change] };
}

/** After one redo step of the grid: the newest undone change comes back. */
export function redoEdit(state: EditState): EditState {
  const change = state.redo.at(-1);
  if (!change) return state;
  const rows = change.rowEdits.reduce(applyRowEdit, state.rows);
  return { ...state, rows, pending: [...state.pending, change], redo: state.redo.slice(0, -1) };
}

/** Changes that would alter the sheet: what the commit button counts. */
export function pendingCount(state: EditState): number {
  return state.pending.filter((change) => change.sql.length > 0).length;
}

/** Every statement of the pending changes, oldest first, and the one that gives added rows their ids. */
export function commitStatements(state: EditState, table: string): string[] {
  const list = state.pending.flatMap((change) => change.sql.map((entry) => entry.sql)).filter((s) => s !== '');
  const added = state.pending.flatMap((change) =>
    change.rowEdits.flatMap((edit) => (edit.kind === 'insert' ? edit.rows.filter((r) => r.id < 0).map((r) => r.id) : [])),
  );
  const ids = newRowIdsStatement(table, added);
  return ids === null ? list : [...list, ids];
}
