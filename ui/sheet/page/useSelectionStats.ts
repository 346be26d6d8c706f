// The status bar's statistics of what is selected in the sheet view's grid: worked out again whenever the
// selection ends, a page arrives under it, or an edit, undo or redo changes its cells; emptied when the view
// goes (its sheet closed or left). A selection over rows not fetched (a whole column of a large page) is
// summed by the core over the same rows, or, while edits are pending, from its rows fetched here
// (usePageWindow.ts); until the answer the bar shows nothing.

import { useCallback, useEffect, useRef, type RefObject } from 'react';
import type { CellSums } from '../../workspace/selectionStats';
import type { UpdateWorkspaceStatus } from '../../workspace/workspaceStatus';
import { rangeValues } from '../../grid/gridSelection';
import type { GridHandle, GridRange } from '../../grid/gridTypes';
import { coversUnheld } from './usePageWindow';

export function useSelectionStats(
  gridRef: RefObject<GridHandle | null>,
  selectionSums: (g: GridHandle, list: readonly GridRange[]) => Promise<CellSums | null>,
  updateStatus: UpdateWorkspaceStatus,
) {
  const alive = useRef(true);
  const asked = useRef(0);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      updateStatus((status) => ({ ...status, selected: [] }));
    };
  }, [updateStatus]);

  /** The statistics of `ranges`, or of the grid's selection now. */
  return useCallback(
    (ranges?: readonly GridRange[]) => {
      const g = gridRef.current;
      const list = ranges ?? g?.getSelectedRanges() ?? [];
      const question = ++asked.current;
      if (g && list.length > 0 && coversUnheld(g, list)) {
        updateStatus((status) => ({ ...status, selected: [], sums: undefined }));
        void selectionSums(g, list).then(
          (sums) => {
            if (sums !== null && alive.current && question === asked.current) {
              updateStatus((status) => ({ ...status, selected: [], sums }));
            }
          },
          () => {},
        );
        return;
      }
      const values = g && list.length > 0 ? rangeValues([...list], (row, col) => g.getRow(row)[col] ?? '') : [];
      updateStatus((status) =>
        status.selected.length === 0 && values.length === 0 && status.sums === undefined
          ? status
          : { ...status, selected: values, sums: undefined },
      );
    },
    [gridRef, selectionSums, updateStatus],
  );
}
