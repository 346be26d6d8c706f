// Bottom-right notices of the sheets still loading, and of those whose loading failed. A loading notice goes
// when its sheet is complete; a failure stays until the user closes it. A closed notice does not come back
// while the workspace exists.

import { useState } from 'react';
import { Toast, ToastContainer } from 'react-bootstrap';
import type { FileEntry } from './fileList';

export default function LoadingToasts({ files }: { files: FileEntry[] }) {
  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(() => new Set());
  const dismiss = (table: string) => setDismissed((old) => new Set(old).add(table));
  const shown = files.filter((f) => f.status !== 'loaded' && !dismissed.has(f.table));

  return (
    <ToastContainer className="loading-toasts">
      {shown.map((file) =>
        file.status === 'error' ? (
          <Toast key={file.table} onClose={() => dismiss(file.table)} data-table={file.table} data-status="error">
            <Toast.Header closeLabel="閉じる">
              <i className="bi bi-exclamation-triangle-fill text-danger me-2" aria-hidden="true" />
              <strong className="me-auto">読み込みエラー</strong>
            </Toast.Header>
            <Toast.Body>
              <div className="fw-semibold">{file.name}</div>
              <div className="text-danger loading-toast-message">{file.message}</div>
            </Toast.Body>
          </Toast>
        ) : (
          <Toast key={file.table} onClose={() => dismiss(file.table)} data-table={file.table} data-status="loading">
            <Toast.Header closeLabel="閉じる">
              <strong className="me-auto">読み込み中...</strong>
            </Toast.Header>
            <Toast.Body>
              <span className="sheet-spinner me-2" aria-hidden="true" />
              {file.name}
            </Toast.Body>
          </Toast>
        ),
      )}
    </ToastContainer>
  );
}
