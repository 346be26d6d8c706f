// The SQL statements that carry the user's edits of a page to the sheet table. They are built when the edit
// is made and sent together when the user commits; the core runs the whole list as one unit, so a failed
// commit leaves the sheet as it was and the same list can be sent again.
//
// Rows added in the view are inserted with their temporary (negative) id as their id, so every later
// statement for such a row finds that row alone by its id, whatever ordinal it was given; the last statement
// of a commit gives them ids after the sheet's largest (`newRowIdsStatement`).
//
// A new row's ordinal is worked out by the database when its INSERT runs, from the rows around its place:
// a block of K rows placed right after row A of the sheet's order takes the ordinals evenly spread between
// A's ordinal and the next larger ordinal in the table (deleted rows count: no ordinal is ever given twice);
// a block placed before the page's first row spreads between the next smaller ordinal and that row's. The
// rows of the block itself are left out while its later rows are placed, so all K share one gap. When that
// gap is too narrow for K distinct doubles, a statement before the block moves every row after A one up.

import { sqlString } from '../pageQuery';
import { dateColumn, numberColumn } from '../sheetLayout';
import { dateForm, editNumberForm } from './cellForms';

/** A double quote, the name with every double quote doubled, a double quote. */
export function sqlIdentifier(name: string): string {
  return '"' + name.replace(/"/g, '""') + '"';
}

/**
 * A cell text as an SQL expression giving exactly that text. A NUL character would end the statement
 * early in SQLite's reader, so it is written as char(0) between the literal's parts.
 */
export function sqlText(text: string): string {
  if (!text.includes('\0')) return sqlString(text);
  return '(' + text.split('\0').map(sqlString).join(" || char(0) || ") + ')';
}

/** One cell's new text, by the cell column's name (`origin`). */
export interface CellWrite {
  origin: string;
  text: string;
}

/** A cell's text with its number and date forms, as SQL expressions. */
function cellValues(text: string): [string, string, string] {
  return [sqlText(text), editNumberForm(text) ?? 'NULL', String(dateForm(text) ?? 'NULL')];
}

// The quoted names of a cell column and of its number and date columns, worked out once per column: a large
// paste names them in every one of its statements.
const quotedNames = new Map<string, readonly [string, string, string]>();
function cellColumnNames(origin: string): readonly [string, string, string] {
  let names = quotedNames.get(origin);
  if (names === undefined) {
    names = [sqlIdentifier(origin), sqlIdentifier(numberColumn(origin)), sqlIdentifier(dateColumn(origin))];
    quotedNames.set(origin, names);
  }
  return names;
}

/** The row `id` (negative: a row added in the view) gets the texts of `cells`, with their number and date forms. */
export function cellUpdateStatement(table: string, id: number, cells: readonly CellWrite[]): string {
  let sets = '';
  for (const cell of cells) {
    const [name, numberName, dateName] = cellColumnNames(cell.origin);
    const [text, number, date] = cellValues(cell.text);
    sets += `${sets === '' ? '' : ', '}${name} = ${text}, ${numberName} = ${number}, ${dateName} = ${date}`;
  }
  return `UPDATE ${sqlIdentifier(table)} SET ${sets} WHERE id = ${id}`;
}

/** The row `id` is marked deleted at `seconds` (since 1970, UTC). */
export function removalStatement(table: string, id: number, seconds: number): string {
  return `UPDATE ${sqlIdentifier(table)} SET deleted_at = ${Math.floor(seconds)} WHERE id = ${id}`;
}

/** Where a block of new rows goes in the sheet's order. */
export type NewRowPlace =
  /** right after the row with this id (a sheet row, or a row added earlier in the view) */
  | { after: number }
  /** right before the row with this id: new rows above the page's first row */
  | { before: number }
  /** after every row of the table: a page that had no rows */
  | { atEnd: true };

/** A block of rows added in one action, with its temporary ids in order (consecutive, counting down from the first). */
export interface NewRowBlock {
  place: NewRowPlace;
  ids: readonly number[];
}

// Fewer than this many units in the last place of the larger bound per new row: the block would give
// ordinals too close to keep apart, so room is made first. Far below what the doubles can still tell apart.
const NARROWEST_STEP = 1e-12;

/** The smallest and largest of ids (a loop: a paste may add more rows than a call takes arguments). */
function idRange(ids: readonly number[]): [number, number] {
  let low = Infinity;
  let high = -Infinity;
  for (const id of ids) {
    if (id < low) low = id;
    if (id > high) high = id;
  }
  return [low, high];
}

/** The bounds `lo` and `hi` of a block's gap, as SQL expressions read while the statement runs. */
function gapBounds(table: string, block: NewRowBlock): { lo: string; hi: string } {
  const t = sqlIdentifier(table);
  const [last, first] = idRange(block.ids);
  const others = `id NOT BETWEEN ${last} AND ${first}`;
  const place = block.place;
  if ('after' in place) {
    const anchor = `(SELECT ordinal FROM ${t} WHERE id = ${place.after})`;
    // A row gone from the table meanwhile: the block goes to the end rather than nowhere.
    const lo = `COALESCE(${anchor}, (SELECT MAX(ordinal) FROM ${t} WHERE ${others}), 0.0)`;
    const hi = `COALESCE((SELECT MIN(ordinal) FROM ${t} WHERE ordinal > ${lo} AND ${others}), ${lo} + 1.0)`;
    return { lo, hi };
  }
  if ('before' in place) {
    const anchor = `(SELECT ordinal FROM ${t} WHERE id = ${place.before})`;
    const hi = `COALESCE(${anchor}, (SELECT MAX(ordinal) FROM ${t} WHERE ${others}) + 1.0, 1.0)`;
    const lo = `COALESCE((SELECT MAX(ordinal) FROM ${t} WHERE ordinal < ${hi} AND ${others}), ${hi} - 1.0)`;
    return { lo, hi };
  }
  const lo = `COALESCE((SELECT MAX(ordinal) FROM ${t} WHERE ${others}), 0.0)`;
  return { lo, hi: `${lo} + 1.0` };
}

// Rows of a block written with their texts go in INSERTs of at most this many rows, so that no statement
// grows without bound with the size of a paste.
const ROWS_PER_INSERT = 1000;

/**
 * The statements that add a block of rows: the one that makes room when the gap is too narrow (it changes
 * nothing otherwise), then the INSERT of the block's rows, setting each row's id, its ordinal and every shown
 * cell column: to the texts of `cells` (one map from cell column to text per row of the block, for rows a
 * paste appends; their number and date forms too), else to an empty text, as the import leaves the cells
 * of a short line. The gap is read by each statement for the whole block, so a paste that appends thousands
 * of rows costs a few statements, and each row is written once.
 */
export function newRowStatements(
  table: string,
  block: NewRowBlock,
  shownOrigins: readonly string[],
  cells?: ReadonlyArray<ReadonlyMap<string, string> | undefined>,
): string[] {
  const t = sqlIdentifier(table);
  const count = block.ids.length;
  if (count === 0) return [];
  const { lo, hi } = gapBounds(table, block);
  const room =
    `UPDATE ${t} SET ordinal = ordinal + 1 WHERE ordinal > ${lo} AND ` +
    `${hi} - ${lo} <= ${count + 1} * ${NARROWEST_STEP} * MAX(ABS(${lo}), ABS(${hi}), 1.0)`;
  const gap = `gap(lo, hi) AS (SELECT ${lo}, ${hi})`;
  // Row k (from 1) of the block takes the k-th id of the block and the k-th of K evenly spread ordinals.
  const idAndOrdinal = `${block.ids[0] + 1} - i, lo + (hi - lo) * i / ${count + 1}.0`;
  if (cells === undefined) {
    const names = ['id', 'ordinal', ...shownOrigins.map(sqlIdentifier)].join(', ');
    const empties = shownOrigins.map(() => ", ''").join('');
    return [
      room,
      `INSERT INTO ${t} (${names}) WITH RECURSIVE ${gap}, k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ${count}) ` +
        `SELECT ${idAndOrdinal}${empties} FROM gap, k`,
    ];
  }
  const columns = shownOrigins.flatMap(cellColumnNames);
  const names = ['id', 'ordinal', ...columns].join(', ');
  const values = shownOrigins.map((_, c) => `c${c}, n${c}, d${c}`).join(', ');
  const emptyCell = cellValues('').join(', ');
  const inserts: string[] = [];
  for (let first = 0; first < count; first += ROWS_PER_INSERT) {
    const rows: string[] = [];
    for (let k = first; k < Math.min(count, first + ROWS_PER_INSERT); k++) {
      const row = cells[k];
      const texts = shownOrigins.map((o) => {
        const text = row?.get(o);
        return text === undefined ? emptyCell : cellValues(text).join(', ');
      });
      rows.push(`(${k + 1}, ${texts.join(', ')})`);
    }
    inserts.push(
      `INSERT INTO ${t} (${names}) WITH ${gap}, v(i, ${values}) AS (VALUES ${rows.join(', ')}) ` +
        `SELECT ${idAndOrdinal}, ${values} FROM gap, v`,
    );
  }
  return [room, ...inserts];
}

/**
 * The last statement of a commit that added rows: rows with the temporary ids `ids` get ids after the
 * largest of the sheet's own, in the order they were added (-1 before -2).
 */
export function newRowIdsStatement(table: string, ids: readonly number[]): string | null {
  if (ids.length === 0) return null;
  const t = sqlIdentifier(table);
  const [low, high] = idRange(ids);
  return `UPDATE ${t} SET id = COALESCE((SELECT MAX(id) FROM ${t} WHERE id > 0), 0) - id WHERE id BETWEEN ${low} AND ${high}`;
}
