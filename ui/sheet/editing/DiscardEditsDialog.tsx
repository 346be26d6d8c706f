// Asks before something the user chose (another page, another page size, a reload) would throw away edits
// not yet written to the sheet; "編集を続ける" keeps them and leaves the page as it is.

import { Button } from 'react-bootstrap';
import { formatCount } from '../../common/formatCount';
import DialogFrame from '../../common/DialogFrame';

interface DiscardEditsDialogProps {
  /** pending changes, or null while the dialog is closed */
  count: number | null;
  onDiscard(): void;
  onKeep(): void;
}

export default function DiscardEditsDialog({ count, onDiscard, onKeep }: DiscardEditsDialogProps) {
  return (
    <DialogFrame
      show={count !== null}
      onHide={onKeep}
      testId="discard-edits-dialog"
      icon="bi-exclamation-triangle text-warning"
      title="反映していない修正があります"
      footer={
        <>
          <Button variant="secondary" onClick={onKeep} autoFocus>
            編集を続ける
          </Button>
          <Button variant="danger" onClick={onDiscard}>
            修正を破棄する
          </Button>
        </>
      }
    >
      <p className="mb-0">
        SQLite に反映していない修正が {formatCount(count ?? 0)} 件あります。破棄して続けますか？
      </p>
    </DialogFrame>
  );
}
