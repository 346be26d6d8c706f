// The notices of exports and failures (see notices.ts), shown in the loading notices' corner. A running
// export shows 処理中... and a spinner; in a browser a finished one offers its file for download; a failure
// shows what failed and the core's message until closed.
// The export events are followed here, for as long as the workspace exists.

import { useEffect } from 'react';
import { Spinner, Toast } from 'react-bootstrap';
import { listen, server } from '../transport';
import { closeNotice, exportFailed, exportFinished } from './notices';
import { updateNotices, useNotices } from './noticeStore';

export default function WorkspaceNotices() {
  const notices = useNotices();

  useEffect(() => {
    const stopFinish = listen('emit-finish', () => updateNotices((latest) => exportFinished(latest, server.offersDownloads)));
    const stopError = listen('emit-error', (payload) => {
      if (payload && 'file' in payload && typeof payload.file === 'string') {
        updateNotices((latest) => exportFailed(latest, payload.file, String(payload.message ?? '')));
      }
    });
    return () => {
      stopFinish();
      stopError();
      // Exports still running can no longer be followed: their notices would spin for ever.
      updateNotices(() => []);
    };
  }, []);

  return notices.map((notice) =>
    notice.kind === 'exported' ? (
      <Toast
        key={notice.id}
        className="loading-toast workspace-notice"
        data-status="exported"
        onClose={() => updateNotices((latest) => closeNotice(latest, notice.id))}
      >
        <Toast.Header closeLabel="閉じる">
          <i className="bi bi-check-circle-fill text-success me-2" aria-hidden="true" />
          <strong className="me-auto">エクスポートしました</strong>
        </Toast.Header>
        <Toast.Body>
          <div className="text-muted workspace-notice-file">{notice.file}</div>
          <a className="btn btn-sm btn-outline-primary mt-2" href={server.downloadAddress(notice.file) ?? undefined} download>
            <i className="bi bi-download me-1" aria-hidden="true" />
            ダウンロード
          </a>
        </Toast.Body>
      </Toast>
    ) : notice.kind === 'export' ? (
      <Toast
        key={notice.id}
        className="loading-toast workspace-notice"
        data-status="exporting"
        onClose={() => updateNotices((latest) => closeNotice(latest, notice.id))}
      >
        <Toast.Header closeLabel="閉じる">
          <strong className="me-auto">処理中...</strong>
        </Toast.Header>
        <Toast.Body>
          <Spinner animation="border" size="sm" className="me-2" aria-hidden="true" />
          エクスポート中です...
        </Toast.Body>
      </Toast>
    ) : (
      <Toast
        key={notice.id}
        className="loading-toast workspace-notice"
        data-status="failed"
        onClose={() => updateNotices((latest) => closeNotice(latest, notice.id))}
      >
        <Toast.Header closeLabel="閉じる">
          <i className="bi bi-exclamation-triangle-fill text-danger me-2" aria-hidden="true" />
          <strong className="me-auto">{notice.title}</strong>
        </Toast.Header>
        <Toast.Body className="text-danger workspace-notice-message">
          {notice.message}
          {notice.file !== undefined && <div className="text-muted workspace-notice-file">{notice.file}</div>}
        </Toast.Body>
      </Toast>
    ),
  );
}
