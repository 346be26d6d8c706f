// Uploads on their way, in the bottom-left corner: each file's name, a progress bar and a button that
// cancels it; a failed upload says why until it is closed.

import { Button, ProgressBar, Toast, ToastContainer } from 'react-bootstrap';
import { sizeText } from './fileDialogState';
import { cancelUpload, dismissUpload, useUploads } from './uploads';

export default function UploadProgress() {
  const uploads = useUploads();
  return (
    <ToastContainer className="upload-toasts">
      {uploads.map((upload) => {
        const percent = upload.total > 0 ? Math.floor((upload.sent * 100) / upload.total) : 0;
        return upload.failure === null ? (
          <Toast key={upload.id} className="upload-toast" data-status="uploading" data-percent={percent}>
            <Toast.Header closeButton={false}>
              <i className="bi bi-cloud-upload me-2" aria-hidden="true" />
              <strong className="me-auto">アップロード中...</strong>
              <small>{percent}%</small>
            </Toast.Header>
            <Toast.Body>
              <div className="text-truncate mb-1" title={upload.name}>
                {upload.name}
              </div>
              <ProgressBar now={percent} aria-label={`${upload.name} のアップロード`} className="mb-2" />
              <div className="d-flex align-items-center small text-muted">
                <span className="me-auto">
                  {sizeText(upload.sent)} / {sizeText(upload.total)}
                </span>
                <Button size="sm" variant="outline-secondary" onClick={() => cancelUpload(upload.id)}>
                  キャンセル
                </Button>
              </div>
            </Toast.Body>
          </Toast>
        ) : (
          <Toast key={upload.id} className="upload-toast" data-status="failed" onClose={() => dismissUpload(upload.id)}>
            <Toast.Header closeLabel="閉じる">
              <i className="bi bi-exclamation-triangle-fill text-danger me-2" aria-hidden="true" />
              <strong className="me-auto">アップロードに失敗しました</strong>
            </Toast.Header>
            <Toast.Body className="text-danger">
              <div className="text-truncate text-muted" title={upload.name}>
                {upload.name}
              </div>
              {upload.failure}
            </Toast.Body>
          </Toast>
        );
      })}
    </ToastContainer>
  );
}
