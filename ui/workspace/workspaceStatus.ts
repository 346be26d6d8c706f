// State shared by the sheet view and the status bar while sheets are open.

export interface WorkspaceStatus {
  /** the database is file-based; set by the status bar's storage switch */
  isInFileBase: boolean;
  /** values of the cells selected in the sheet view */
  selected: string[];
}

export const INITIAL_WORKSPACE_STATUS: WorkspaceStatus = { isInFileBase: false, selected: [] };

export type UpdateWorkspaceStatus = (change: (status: WorkspaceStatus) => WorkspaceStatus) => void;
