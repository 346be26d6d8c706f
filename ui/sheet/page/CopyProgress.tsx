// The notice of a copy that fetches its rows first: how far it got, and a cancel.

import { Button } from 'react-bootstrap';
import type { CopyState } from './usePageWindow';

export default function CopyProgress({ done, total, cancel }: CopyState) {
  return (
    <div className="sheet-copy-progress alert alert-info d-flex align-items-center" role="status" data-testid="copy-progress">
      <span className="spinner-border spinner-border-sm me-2" aria-hidden="true" />
      コピーする行を読み込んでいます… {done.toLocaleString('ja-JP')} / {total.toLocaleString('ja-JP')} 行
      <Button size="sm" variant="outline-secondary" className="ms-auto" onClick={cancel}>
        キャンセル
      </Button>
    </div>
  );
}
