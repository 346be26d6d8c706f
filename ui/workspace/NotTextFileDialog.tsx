// The question asked before loading a file that does not look like text (an archive or an image chosen by
// mistake would become a sheet of thousands of rows of garbage): load it all the same, or leave it.

import { Button, Modal } from 'react-bootstrap';
import { baseName } from './fileList';

interface NotTextFileDialogProps {
  /** the file asked about; null: no question */
  path: string | null;
  onLoad(): void;
  onCancel(): void;
}

export default function NotTextFileDialog({ path, onLoad, onCancel }: NotTextFileDialogProps) {
  return (
    <Modal show={path !== null} onHide={onCancel} centered backdrop="static" className="not-text-file-dialog">
      <Modal.Header closeButton closeLabel="閉じる">
        <Modal.Title>
          <i className="bi bi-file-earmark-x text-warning me-2" aria-hidden="true" />
          テキストファイルではないようです
        </Modal.Title>
      </Modal.Header>
      <Modal.Body>
        <p className="fw-semibold text-break mb-2" data-testid="not-text-file-name">
          {path !== null ? baseName(path) : ''}
        </p>
        <p className="mb-0">
          ファイルの先頭に文字として読めないデータがあります。CSVファイルとして読み込むと、意味のない行が並ぶかもしれません。
        </p>
      </Modal.Body>
      <Modal.Footer>
        <Button variant="outline-secondary" onClick={onCancel}>
          キャンセル
        </Button>
        <Button variant="warning" onClick={onLoad}>
          このまま読み込む
        </Button>
      </Modal.Footer>
    </Modal>
  );
}
