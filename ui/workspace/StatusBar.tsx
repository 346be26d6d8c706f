// The 20 px bar along the bottom edge of the window, below the tab bar. It will hold the storage switch and
// the statistics of the selected cells; for now it only takes its place in the layout.

import type { UpdateWorkspaceStatus, WorkspaceStatus } from './workspaceStatus';
import type { FileEntry } from './fileList';

export interface StatusBarProps {
  status: WorkspaceStatus;
  updateStatus: UpdateWorkspaceStatus;
  files: FileEntry[];
  updateFiles: (change: (files: FileEntry[]) => FileEntry[]) => void;
}

export default function StatusBar(_props: StatusBarProps) {
  return <div className="status-bar" role="contentinfo" />;
}
