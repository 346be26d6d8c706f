// Asks before every row of a large sheet goes into the grid at once; "戻る" keeps the page size as it was.

import { Button, Modal } from 'react-bootstrap';
import { formatCount } from './paging';
import { LARGE_PAGE_ROWS } from './largePage';

interface LargePageDialogProps {
  /** rows of the sheet, or null while the dialog is closed */
  total: number | null;
  onShowAll(): void;
  onBack(): void;
}

export default function LargePageDialog({ total, onShowAll, onBack }: LargePageDialogProps) {
  return (
    <Modal show={total !== null} onHide={onBack} centered>
      <Modal.Header closeButton closeLabel="閉じる">
        <Modal.Title>
          <i className="bi bi-exclamation-triangle text-warning me-2" aria-hidden="true" />
          全ての行を表示しますか？
        </Modal.Title>
      </Modal.Header>
      <Modal.Body>
        <p className="mb-2">
          全 {formatCount(total ?? 0)} 件を一度に表示しようとしています。
        </p>
        <p className="mb-0 text-body-secondary">
          {formatCount(LARGE_PAGE_ROWS)}
          件を超える行を一度に表示すると、表示されるまで画面が長い間応答しなくなり、多くのメモリを使います。
        </p>
      </Modal.Body>
      <Modal.Footer>
        <Button variant="secondary" onClick={onBack} autoFocus>
          戻る
        </Button>
        <Button variant="warning" onClick={onShowAll}>
          全て表示する
        </Button>
      </Modal.Footer>
    </Modal>
  );
}
