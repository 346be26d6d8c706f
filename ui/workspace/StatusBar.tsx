// The 20 px bar along the bottom edge of the window, below the tab bar. On the left, the storage switch: it
// shows the mode and opens the storage-mode dialog (it never flips by itself), and cannot be used while a
// sheet is still loading. On the right, the average, count and sum of the selected cells. While the mode is
// switched the waiting overlay covers the window; a failed switch leaves the mode and says why in a notice.
//
// The bar says what it shows for whoever drives it from outside: data-file-base (the mode) and
// data-switching (a switch is on its way).

import { useMemo, useState } from 'react';
import { Form } from 'react-bootstrap';
import type { FileEntry } from './fileList';
import LoadingOverlay from './LoadingOverlay';
import { failed, SWITCH_FAILED_TITLE } from './notices';
import { nextNoticeId, updateNotices } from './noticeStore';
import { selectionStats, statisticText, statsOfSums } from './selectionStats';
import StorageModeDialog from './StorageModeDialog';
import { switchStorage } from './storageSwitch';
import type { UpdateWorkspaceStatus, WorkspaceStatus } from './workspaceStatus';

export interface StatusBarProps {
  status: WorkspaceStatus;
  updateStatus: UpdateWorkspaceStatus;
  files: FileEntry[];
  updateFiles: (change: (files: FileEntry[]) => FileEntry[]) => void;
}

export default function StatusBar({ status, updateStatus, files }: StatusBarProps) {
  const [dialogOpen, setDialogOpen] = useState(false);
  const [switching, setSwitching] = useState(false);
  const stats = useMemo(
    () => (status.sums ? statsOfSums(status.sums) : selectionStats(status.selected)),
    [status.sums, status.selected],
  );
  const loading = files.some((f) => f.status === 'loading');

  const apply = async (toFile: boolean) => {
    setDialogOpen(false);
    setSwitching(true);
    try {
      const outcome = await switchStorage(toFile);
      if (outcome.kind === 'switched') updateStatus((latest) => ({ ...latest, databaseInFile: toFile }));
      if (outcome.kind === 'failed') {
        const id = nextNoticeId();
        updateNotices((latest) => failed(latest, id, SWITCH_FAILED_TITLE, outcome.message));
      }
    } finally {
      setSwitching(false);
    }
  };

  return (
    <div className="status-bar" role="contentinfo" data-file-base={status.databaseInFile} data-switching={switching}>
      <Form.Check
        type="switch"
        id="custom-toggle-switch"
        className="status-bar-switch"
        label={status.databaseInFile ? 'ファイルベース' : 'インメモリー'}
        checked={status.databaseInFile}
        disabled={loading}
        // The switch only opens the dialog; the mode changes when the dialog applies it.
        onChange={() => setDialogOpen(true)}
      />
      <div className="status-bar-stats" data-testid="selection-stats">
        {stats.average !== undefined && <span data-testid="stats-average">平均: {stats.average}</span>}
        {stats.count !== 0 && <span data-testid="stats-count">個数: {statisticText(stats.count)}</span>}
        {stats.sum !== undefined && <span data-testid="stats-sum">合計: {stats.sum}</span>}
      </div>
      <StorageModeDialog
        show={dialogOpen}
        databaseInFile={status.databaseInFile}
        onClose={() => setDialogOpen(false)}
        onApply={(toFile) => void apply(toFile)}
      />
      {switching && <LoadingOverlay />}
    </div>
  );
}
