// The question asked before loading a file that does not look like text (an archive or an image chosen by
// mistake would become a sheet of thousands of rows of garbage): load it all the same, or leave it.

import { Button } from 'react-bootstrap';
import { baseName } from './fileList';
import DialogFrame from '../common/DialogFrame';

interface NotTextFileDialogProps {
  /** the file asked about; null: no question */
  path: string | null;
  onLoad(): void;
  onCancel(): void;
}

export default function NotTextFileDialog({ path, onLoad, onCancel }: NotTextFileDialogProps) {
  return (
    <DialogFrame
      show={path !== null}
      onHide={onCancel}
      staticBackdrop
      className="not-text-file-dialog"
      icon="bi-file-earmark-x text-warning"
      title="テキストファイルではないようです"
      footer={
        <>
          <Button variant="outline-secondary" onClick={onCancel}>
            キャンセル
          </Button>
          <Button variant="warning" onClick={onLoad}>
            このまま読み込む
          </Button>
        </>
      }
    >
      <p className="fw-semibold text-break mb-2" data-testid="not-text-file-name">
        {path !== null ? baseName(path) : ''}
      </p>
      <p className="mb-0">
        ファイルの先頭に文字として読めないデータがあります。CSVファイルとして読み込むと、意味のない行が並ぶかもしれません。
      </p>
    </DialogFrame>
  );
}
