// The notices of exports and failures (see notices.ts), shown in the loading notices' corner. A running
// export shows 処理中... and a spinner; in a browser a finished one offers its file for download; a failure
// shows what failed and the core's message until closed.
// The export events are followed here, for as long as the workspace exists.

import { useEffect } from 'react';
import { Spinner } from 'react-bootstrap';
import { listen, server } from '../transport';
import { closeNotice, exportFailed, exportFinished } from './notices';
import NoticeToast from './NoticeToast';
import { updateNotices, useNotices } from './noticeStore';

const NOTICE = 'loading-toast workspace-notice';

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
          className={NOTICE}
          status="exported"
          title="エクスポートしました"
          icon={<i className="bi bi-check-circle-fill text-success me-2" aria-hidden="true" />}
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
        <NoticeToast key={notice.id} className={NOTICE} status="exporting" title="処理中..." onClose={close}>
          <Spinner animation="border" size="sm" className="me-2" aria-hidden="true" />
          エクスポート中です...
        </NoticeToast>
      );
    }
    return (
      <NoticeToast
        key={notice.id}
        className={NOTICE}
        status="failed"
        title={notice.title}
        icon={<i className="bi bi-exclamation-triangle-fill text-danger me-2" aria-hidden="true" />}
        bodyClassName="text-danger workspace-notice-message"
        onClose={close}
      >
        {notice.message}
        {notice.file !== undefined && <div className="text-muted workspace-notice-file">{notice.file}</div>}
      </NoticeToast>
    );
  });
}
