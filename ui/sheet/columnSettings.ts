// What the column settings dialog edits and how its result goes back into the column list. The dialog always
// starts from the chosen column's own sort and conditions, so what was typed for one column never shows up
// (and is never applied by accident) on another.

import type { ColumnState, FilterCondition, FilterOperator, SortOrder, SortType } from './columnState';

export interface ColumnSettings {
  sortOrder: SortOrder | 'none';
  sortType: SortType;
  conditions: FilterCondition[];
}

export const SORT_ORDERS: ReadonlyArray<{ value: ColumnSettings['sortOrder']; label: string }> = [
  { value: 'none', label: '並べ替えなし' },
  { value: 'asc', label: '昇順 (小→大)' },
  { value: 'desc', label: '降順 (大→小)' },
];

export const SORT_TYPES: ReadonlyArray<{ value: SortType; label: string }> = [
  { value: 'real', label: '数値' },
  { value: 'date', label: '日付' },
  { value: 'string', label: 'テキスト' },
];

/**
 * Operators with their label and what stands beside the value: the sign itself (the icon set has no
 * comparison signs) or, for "含む", the magnifier icon.
 */
export const OPERATORS: ReadonlyArray<{ value: FilterOperator; label: string; sign: string }> = [
  { value: '=', label: '等しい', sign: '=' },
  { value: '<>', label: '等しくない', sign: '≠' },
  { value: 'LIKE', label: '含む', sign: '' },
  { value: '>', label: 'より大きい', sign: '>' },
  { value: '<', label: 'より小さい', sign: '<' },
];

export const COMPARE_TYPES: ReadonlyArray<{ value: 'real' | 'string'; label: string }> = [
  { value: 'real', label: '数値として比較' },
  { value: 'string', label: '文字として比較' },
];

/** A number or date form, as the sheet keeps them beside each cell. */
export type CellForm = 'real' | 'date';

/**
 * Why a sort or comparison by `form` has nothing to go by: no cell of the column has that form (`present`:
 * the forms some cell has). Null when some cell has it, or before it is known.
 */
export function missingFormText(form: SortType | 'string', present: ReadonlySet<CellForm> | null): string | null {
  if (form === 'string' || present === null || present.has(form)) return null;
  return form === 'real'
    ? 'この列には数値として読める値がありません'
    : 'この列には日付として読める値がありません (2024-01-05、2024/1/5、2024年1月5日 などの形で読めます)';
}

/** Only these operators compare by number or by text; the others always compare texts. */
export function hasCompareType(operator: FilterOperator): boolean {
  return operator === '>' || operator === '<';
}

/** What the dialog shows when it opens for `column`: that column's own settings (copies, never shared). */
export function settingsOf(column: ColumnState): ColumnSettings {
  return {
    sortOrder: column.sorting?.sortOrder ?? 'none',
    sortType: column.sorting?.sortType ?? 'string',
    conditions: (column.filters ?? []).map((c) => ({ ...c })),
  };
}

/** The condition both add buttons append. */
export function newCondition(): FilterCondition {
  return { operator: '=', value: '' };
}

/**
 * The column list after "適用" for the column `origin`: its sort and conditions become the chosen ones; every
 * other column loses its sort and keeps its conditions. An empty condition list removes the column's filters.
 */
export function applyColumnSettings(
  columns: readonly ColumnState[],
  origin: string,
  settings: ColumnSettings,
): ColumnState[] {
  return columns.map((c) => {
    if (c.origin !== origin) {
      if (c.sorting === undefined) return c;
      const { sorting: _dropped, ...rest } = c;
      return rest;
    }
    const { sorting: _old, filters: _oldFilters, ...rest } = c;
    const next: ColumnState = { ...rest };
    if (settings.sortOrder !== 'none') next.sorting = { sortOrder: settings.sortOrder, sortType: settings.sortType };
    if (settings.conditions.length > 0) next.filters = settings.conditions.map(cleanCondition);
    return next;
  });
}

/** A compare type only travels with the operators that use it. */
function cleanCondition(c: FilterCondition): FilterCondition {
  return hasCompareType(c.operator) && c.compareType !== undefined
    ? { operator: c.operator, value: c.value, compareType: c.compareType }
    : { operator: c.operator, value: c.value };
}

/** What a column's header shows besides its name. */
export interface HeaderMarks {
  sort: SortOrder | null;
  conditions: number;
}

export function headerMarks(column: ColumnState | undefined): HeaderMarks {
  return { sort: column?.sorting?.sortOrder ?? null, conditions: column?.filters?.length ?? 0 };
}
