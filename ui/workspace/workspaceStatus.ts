// State shared by the sheet view and the status bar while sheets are open.

import type { CellSums } from './selectionStats';

export interface WorkspaceStatus {
  /** the database is file-based; set by the status bar's storage switch */
  isInFileBase: boolean;
  /** values of the cells selected in the sheet view */
  selected: string[];
  /**
   * the sums of a selection that covers rows the view does not hold (a whole column of a large page), worked
   * out by the core; when present they describe the selection and `selected` is empty
   */
  sums?: CellSums;
}

export const INITIAL_WORKSPACE_STATUS: WorkspaceStatus = { isInFileBase: false, selected: [] };

export type UpdateWorkspaceStatus = (change: (status: WorkspaceStatus) => WorkspaceStatus) => void;
