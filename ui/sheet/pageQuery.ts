// The arguments of a page request: the shown columns, the page window, and the sort map and filter list
// built from the column settings. Values are sent as SQL string literals; the core puts column, operator and
// value side by side in its WHERE clause.

import type { Filter, SelectArgs } from '../transport';
import { shownColumns, type ColumnState } from './columnState';
import { formColumn } from './sheetLayout';

/** Text between single quotes, every single quote inside doubled. */
export function sqlString(text: string): string {
  return "'" + text.replace(/'/g, "''") + "'";
}

/** Sort map of the shown columns: text, number or date column of each sorted one, to its direction. */
export function buildOrder(columns: readonly ColumnState[]): Record<string, string> {
  const order: Record<string, string> = {};
  for (const c of shownColumns(columns)) {
    if (c.sorting) order[formColumn(c.origin, c.sorting.sortType)] = c.sorting.sortOrder;
  }
  return order;
}

/** Conditions of every column, shown or hidden: a hidden column's filters still restrict the rows. */
export function buildFilters(columns: readonly ColumnState[]): Filter[] {
  return columns.flatMap((c) =>
    (c.filters ?? []).map((f): Filter => {
      switch (f.operator) {
        case 'LIKE':
          return { column: c.origin, operator: 'LIKE', value: sqlString('%' + f.value + '%') };
        case '>':
        case '<':
          return {
            column: formColumn(c.origin, f.compareType ?? 'real'),
            operator: f.operator,
            value: sqlString(f.value),
          };
        default:
          return { column: c.origin, operator: f.operator, value: sqlString(f.value) };
      }
    }),
  );
}

/** Whether anything narrows the rows: a column condition or a search. */
export function isNarrowed(columns: readonly ColumnState[], search: string): boolean {
  return search !== '' || columns.some((c) => (c.filters?.length ?? 0) > 0);
}

/** `search` is sent only when there is one, so a view without a search asks what it always asked. */
export function selectArgs(
  table: string,
  columns: readonly ColumnState[],
  offset: number,
  pageSize: number,
  search = '',
): SelectArgs {
  return {
    table,
    columns: shownColumns(columns).map((c) => c.origin),
    offset,
    limit: pageSize,
    order: buildOrder(columns),
    filters: buildFilters(columns),
    ...(search !== '' && { search }),
  };
}
