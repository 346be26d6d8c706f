// State shared by the sheet view and the status bar while sheets are open.

import type { CellSums } from './selectionStats';

export interface WorkspaceStatus {
  /**
   * The core's storage mode (src/core/db_manager.h): true once `invoke_to_file_base` has moved the database into a
   * file, false while it lives in memory (every run starts there; `invoke_to_memory_base` brings it back). The
   * core keeps no flag the UI could read: the status bar's storage switch sets this when the core answers that
   * a switch is done.
   */
  databaseInFile: boolean;
  /** values of the cells selected in the sheet view */
  selected: string[];
  /**
   * the sums of a selection that covers rows the view does not hold (a whole column of a large page), worked
   * out by the core; when present they describe the selection and `selected` is empty
   */
  sums?: CellSums;
}

export const INITIAL_WORKSPACE_STATUS: WorkspaceStatus = { databaseInFile: false, selected: [] };

export type UpdateWorkspaceStatus = (change: (status: WorkspaceStatus) => WorkspaceStatus) => void;
