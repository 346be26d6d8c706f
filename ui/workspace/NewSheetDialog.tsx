// The dialog that creates an empty sheet of a chosen size. The fields keep whatever the user types; a value
// outside a field's limits is marked, the preview shows the size that will be made, and creating (the
// button or Enter) brings each count within its limits. The fields start at 5 columns and 100 rows and go
// back to that whenever the dialog closes.

import { useState, type FormEvent } from 'react';
import { Button, Col, Form, Row } from 'react-bootstrap';
import { COLUMN_LIMITS, countToCreate, RECORD_LIMITS, withinLimits, type CountLimits } from './newSheet';
import DialogFrame from '../common/DialogFrame';

interface CountFieldProps {
  id: string;
  label: string;
  limits: CountLimits;
  text: string;
  onChange(text: string): void;
  help: string;
}

/** One number field of the dialog, in half the row, with its limits below it. */
function CountField({ id, label, limits, text, onChange, help }: CountFieldProps) {
  const outside = !withinLimits(text, limits);
  return (
    <Col md={6}>
      <Form.Group controlId={id}>
        <Form.Label>{label}</Form.Label>
        <Form.Control
          type="number"
          min={limits.min}
          max={limits.max}
          step={1}
          value={text}
          isInvalid={outside}
          aria-describedby={id + '-help'}
          onChange={(e) => onChange(e.target.value)}
        />
        <Form.Text id={id + '-help'} className={outside ? 'text-danger' : undefined}>
          {help}
        </Form.Text>
      </Form.Group>
    </Col>
  );
}

interface NewSheetDialogProps {
  show: boolean;
  onClose(): void;
  onCreate(columns: number, records: number): void;
}

export default function NewSheetDialog({ show, onClose, onCreate }: NewSheetDialogProps) {
  const [columnsText, setColumnsText] = useState(String(COLUMN_LIMITS.initial));
  const [recordsText, setRecordsText] = useState(String(RECORD_LIMITS.initial));
  const columns = countToCreate(columnsText, COLUMN_LIMITS);
  const records = countToCreate(recordsText, RECORD_LIMITS);

  const close = () => {
    setColumnsText(String(COLUMN_LIMITS.initial));
    setRecordsText(String(RECORD_LIMITS.initial));
    onClose();
  };

  const create = (event?: FormEvent) => {
    event?.preventDefault();
    if (columns === null || records === null) return;
    onCreate(columns, records);
    close();
  };

  return (
    <DialogFrame
      show={show}
      onHide={close}
      dialogClassName="new-sheet-dialog"
      icon="bi-table"
      title="新しいシートを作成"
      onSubmit={create}
      footer={
        <>
          <Button variant="secondary" onClick={close}>
            キャンセル
          </Button>
          <Button type="submit" variant="primary" disabled={columns === null || records === null}>
            <i className="bi bi-plus me-1" aria-hidden="true" />
            作成
          </Button>
        </>
      }
    >
      <Row>
        <CountField
          id="new-sheet-columns"
          label="カラム数"
          limits={COLUMN_LIMITS}
          text={columnsText}
          onChange={setColumnsText}
          help="1〜50の範囲で指定してください"
        />
        <CountField
          id="new-sheet-records"
          label="レコード数"
          limits={RECORD_LIMITS}
          text={recordsText}
          onChange={setRecordsText}
          help="1〜10,000の範囲で指定してください"
        />
      </Row>
      <p className="text-info mt-3 mb-0" data-testid="new-sheet-preview">
        <i className="bi bi-table me-2" aria-hidden="true" />
        {columns ?? '-'}列 × {records ?? '-'}行の空のシートが作成されます
      </p>
    </DialogFrame>
  );
}
