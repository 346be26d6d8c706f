// State shared by the sheet view and the status bar while sheets are open.

export interface WorkspaceStatus {
  /**
   * The core's storage mode (src/core/db_manager.h): true once `invoke_to_file_base` has moved the database into a
   * file, false while it lives in memory (every run starts there; `invoke_to_memory_base` brings it back). The
   * core keeps no flag the UI could read: the status bar's storage switch sets this when the core answers that
   * a switch is done.
   */
  isInFileBase: boolean;
  /** values of the cells selected in the sheet view */
  selected: string[];
}

export const INITIAL_WORKSPACE_STATUS: WorkspaceStatus = { isInFileBase: false, selected: [] };

export type UpdateWorkspaceStatus = (change: (status: WorkspaceStatus) => WorkspaceStatus) => void;
