// Row headers of the sheet grid: the row's number in the whole sheet, or "[new]" for a row that is not in
// the database yet (inserted in the view, appended by the grid, or the placeholder row of an empty page).

import { formatCount } from '../common/formatCount';

export function rowHeaderText(ordinals: readonly number[], row: number): string {
  const n = ordinals[row];
  return n === undefined || !(n > 0) ? '[new]' : formatCount(n);
}

/** The header of a row whose number in the sheet is `position`; "[new]" without one. */
export function rowNumberText(position: number | null | undefined): string {
  return position === undefined || position === null || !(position > 0) ? '[new]' : formatCount(position);
}
