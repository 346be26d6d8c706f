// How the core lays out a sheet table, as far as the UI builds requests and statements on it: each cell
// column `col_N` has a number column and a date column beside it, holding the text's number and date forms,
// by which the UI sorts and compares. The core's sheet_layout module is the authority; this is its one mirror.

export type ShadowKind = 'real' | 'date';

/** The number-form column of cell column `origin`. */
export function numberColumn(origin: string): string {
  return origin + '_real';
}

/** The date-form column of cell column `origin`. */
export function dateColumn(origin: string): string {
  return origin + '_date';
}

/** The column a sort or comparison as text, number or date reads. */
export function formColumn(origin: string, form: 'string' | ShadowKind): string {
  switch (form) {
    case 'real':
      return numberColumn(origin);
    case 'date':
      return dateColumn(origin);
    default:
      return origin;
  }
}

/** A column the grid shows: neither a fixed column (id, ordinal, deleted_at) nor a number or date column. */
export function isCellColumn(name: string): boolean {
  if (['id', 'ordinal', 'deleted_at'].some((prefix) => name.startsWith(prefix))) return false;
  return !name.endsWith('_real') && !name.endsWith('_date');
}

/**
 * What `deleted_at` holds for the sheet's header row, the line of column names: not a deletion time (always
 * an integer), so the row is no live row (no page, count or search holds it) and is never taken for a
 * deleted one.
 */
export const HEADER_ROW_MARK = 'header';
