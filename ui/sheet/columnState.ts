// The sheet view's column list: one `ColumnState` per text column of the sheet, in screen order, with the
// user's display name, visibility, width, sort and filter settings. The grid shows only the shown entries;
// grid column g is always the g-th shown entry, so every grid hook goes through `shownColumns`.

import { DEFAULT_COLUMN_WIDTH } from '../grid/gridTheme';
import { columnLetters } from './columnLetters';

export type SortOrder = 'asc' | 'desc';
export type SortType = 'string' | 'real' | 'date';
export type FilterOperator = '=' | '<>' | 'LIKE' | '>' | '<';

export interface Sorting {
  sortOrder: SortOrder;
  sortType: SortType;
}

export interface FilterCondition {
  operator: FilterOperator;
  value: string;
  /** only for ">" and "<"; absent means "real" */
  compareType?: 'real' | 'string';
}

export interface ColumnState {
  /** name of the column's text column in the sheet table; never changes */
  origin: string;
  /** display name in the header */
  name: string;
  /** position of the entry in the column list */
  index: number;
  /** shown in the grid */
  shown: boolean;
  /** pixels */
  width: number;
  sorting?: Sorting;
  filters?: FilterCondition[];
}

export function shownColumns(columns: readonly ColumnState[]): ColumnState[] {
  return columns.filter((c) => c.shown);
}

/**
 * Merges the sheet's cell columns (`names`, as the core's `invoke_info` reports them: it alone decides which
 * columns are cell columns) into the list: a known column gets its position and keeps its display
 * name, visibility, sort, filters, width and place (the names and hidden columns the user chose must survive
 * the refreshes of a tab switch, a rename and a loading sheet); a new one is appended with its text in the
 * sheet's header row (`header`, by origin) or else its letters, as wide as the shown column at its position
 * if there is one. Columns the core no longer reports stay as they are.
 */
export function refreshColumns(
  columns: readonly ColumnState[],
  names: readonly string[],
  header?: ReadonlyMap<string, string> | null,
): ColumnState[] {
  const shown = shownColumns(columns);
  const next = [...columns];
  names.forEach((origin, p) => {
    const at = next.findIndex((c) => c.origin === origin);
    const letters = columnLetters(p);
    if (at >= 0) {
      next[at] = { ...next[at], index: p };
    } else {
      next.push({
        origin,
        name: header?.get(origin) || letters,
        index: p,
        shown: true,
        width: shown[p]?.width ?? DEFAULT_COLUMN_WIDTH,
      });
    }
  });
  return next;
}

/**
 * Moves entries of the list: the entries at `moved` (list positions) are taken out in their order and put
 * back before the entry that stood at `target` before the move (`target` = length puts them last). Every
 * entry's `index` becomes its new position.
 */
export function moveColumns(columns: readonly ColumnState[], moved: readonly number[], target: number): ColumnState[] {
  const movedSet = new Set(moved);
  const taken = [...movedSet].sort((a, b) => a - b).map((i) => columns[i]);
  const rest = columns.filter((_, i) => !movedSet.has(i));
  // Where the target entry stood among the entries that stay (also when it is itself one of the moved).
  const at = target >= columns.length ? rest.length : columns.slice(0, target).filter((_, i) => !movedSet.has(i)).length;
  const next = [...rest.slice(0, at), ...taken, ...rest.slice(at)];
  return next.map((c, index) => (c.index === index ? c : { ...c, index }));
}

/**
 * A move reported in grid positions (among the shown columns) as list positions: the moved grid columns and
 * the grid position they go before (= number of shown columns for "last"). With hidden columns, "before the
 * last shown column" and "last" both keep the hidden entries after it where they are.
 */
export function moveShownColumns(columns: readonly ColumnState[], moved: readonly number[], target: number): ColumnState[] {
  const shownAt = columns.flatMap((c, i) => (c.shown ? [i] : []));
  const listMoved = moved.map((g) => shownAt[g]).filter((i) => i !== undefined);
  const listTarget = target < shownAt.length ? shownAt[target] : shownAt[shownAt.length - 1] + 1;
  return moveColumns(columns, listMoved, listTarget);
}

/** The width of grid column g (the g-th shown entry) changes. */
export function resizeShownColumn(columns: readonly ColumnState[], g: number, width: number): ColumnState[] {
  const target = shownColumns(columns)[g];
  if (target === undefined) return [...columns];
  return columns.map((c) => (c === target ? { ...c, width } : c));
}
