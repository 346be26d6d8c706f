// Notices of the sheets still loading, and of those whose loading failed, stacked in the bottom-right corner
// just above the tab bar and kept compact (one line each; a failure adds its reason in one more line, which
// its tab and its sheet view show in full), so they hide little of the grid and none of the tabs. A loading notice
// goes when its sheet is complete; a failure stays until the user closes it. A closed notice does not come
// back while the workspace exists. The notices of exports and failures share the corner, above them.

import { useState } from 'react';
import { ToastContainer } from 'react-bootstrap';
import type { FileEntry } from './fileList';
import NoticeToast from './NoticeToast';
import WorkspaceNotices from './WorkspaceNotices';

export default function LoadingToasts({ files }: { files: FileEntry[] }) {
  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(() => new Set());
  const dismiss = (table: string) => setDismissed((old) => new Set(old).add(table));
  const shown = files.filter((f) => f.status !== 'loaded' && !dismissed.has(f.table));

  return (
    <ToastContainer className="loading-toasts">
      <WorkspaceNotices />
      {shown.map((file) =>
        file.status === 'error' ? (
          <NoticeToast
            key={file.table}
            className="loading-toast"
            table={file.table}
            status="error"
            icon={<i className="bi bi-exclamation-triangle-fill text-danger me-2" aria-hidden="true" />}
            title="読み込みエラー"
            name={file.name}
            bodyClassName="text-danger loading-toast-message"
            bodyTitle={file.message}
            onClose={() => dismiss(file.table)}
          >
            {file.message}
          </NoticeToast>
        ) : (
          <NoticeToast
            key={file.table}
            className="loading-toast"
            table={file.table}
            status="loading"
            icon={<span className="sheet-spinner me-2" aria-hidden="true" />}
            title="読み込み中..."
            name={file.name}
            onClose={() => dismiss(file.table)}
          />
        ),
      )}
    </ToastContainer>
  );
}
