// The notices of exports and failures (see notices.ts), shown in the loading notices' corner. A running
// export shows 処理中... and a spinner; in a browser a finished one offers its file for download; a failure
// shows what failed and the core's message until closed.
// The export events are followed here, for as long as the workspace exists.

import { useEffect, type ReactNode } from 'react';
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

  return notices.map((notice) => {
    const close = () => updateNotices((latest) => closeNotice(latest, notice.id));
    if (notice.kind === 'exported') {
      return (
        <NoticeToast
          key={notice.id}
          status="exported"
          title="エクスポートしました"
          icon="bi-check-circle-fill text-success"
          onClose={close}
        >
          <div className="text-muted workspace-notice-file">{notice.file}</div>
          <a className="btn btn-sm btn-outline-primary mt-2" href={server.downloadAddress(notice.file) ?? undefined} download>
            <i className="bi bi-download me-1" aria-hidden="true" />
            ダウンロード
          </a>
        </NoticeToast>
      );
    }
    if (notice.kind === 'export') {
      return (
        <NoticeToast key={notice.id} status="exporting" title="処理中..." onClose={close}>
          <Spinner animation="border" size="sm" className="me-2" aria-hidden="true" />
          エクスポート中です...
        </NoticeToast>
      );
    }
    return (
      <NoticeToast
        key={notice.id}
        status="failed"
        title={notice.title}
        icon="bi-exclamation-triangle-fill text-danger"
        bodyClassName="text-danger workspace-notice-message"
        onClose={close}
      >
        {notice.message}
        {notice.file !== undefined && <div className="text-muted workspace-notice-file">{notice.file}</div>}
      </NoticeToast>
    );
  });
}

// The frame every notice shares: its status for whoever reads the page, an icon, a title and a close button.
function NoticeToast(props: {
  status: 'exported' | 'exporting' | 'failed';
  title: string;
  icon?: string;
  bodyClassName?: string;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <Toast className="loading-toast workspace-notice" data-status={props.status} onClose={props.onClose}>
      <Toast.Header closeLabel="閉じる">
        {props.icon && <i className={`bi ${props.icon} me-2`} aria-hidden="true" />}
        <strong className="me-auto">{props.title}</strong>
      </Toast.Header>
      <Toast.Body className={props.bodyClassName}>{props.children}</Toast.Body>
    </Toast>
  );
}
