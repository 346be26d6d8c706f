// The dialog that creates an empty sheet of a chosen size. The fields start at 5 columns and 100 rows and go
// back to that whenever the dialog closes.

import { useState } from 'react';
import { Button, Col, Form, Modal, Row } from 'react-bootstrap';
import { canCreate, COLUMN_LIMITS, parseCount, RECORD_LIMITS } from './newSheet';

interface CountFieldProps {
  id: string;
  label: string;
  limits: { min: number; max: number };
  value: number;
  onChange(value: number): void;
  help: string;
}

/** One number field of the dialog, in half the row; its text is read as a count (nothing or 0 gives 1). */
function CountField({ id, label, limits, value, onChange, help }: CountFieldProps) {
  return (
    <Col md={6}>
      <Form.Group controlId={id}>
        <Form.Label>{label}</Form.Label>
        <Form.Control
          type="number"
          min={limits.min}
          max={limits.max}
          value={value}
          onChange={(e) => onChange(parseCount(e.target.value))}
        />
        <Form.Text>{help}</Form.Text>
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
  const [columns, setColumns] = useState<number>(COLUMN_LIMITS.initial);
  const [records, setRecords] = useState<number>(RECORD_LIMITS.initial);

  const close = () => {
    setColumns(COLUMN_LIMITS.initial);
    setRecords(RECORD_LIMITS.initial);
    onClose();
  };

  const create = () => {
    onCreate(columns, records);
    close();
  };

  return (
    <Modal show={show} onHide={close} centered>
      <Modal.Header closeButton>
        <Modal.Title>
          <i className="bi bi-table me-2" aria-hidden="true" />
          新しいシートを作成
        </Modal.Title>
      </Modal.Header>
      <Modal.Body>
        <Row>
          <CountField
            id="new-sheet-columns"
            label="カラム数"
            limits={COLUMN_LIMITS}
            value={columns}
            onChange={setColumns}
            help="1〜50の範囲で指定してください"
          />
          <CountField
            id="new-sheet-records"
            label="レコード数"
            limits={RECORD_LIMITS}
            value={records}
            onChange={setRecords}
            help="1〜10,000の範囲で指定してください"
          />
        </Row>
        <p className="text-info mt-3 mb-0">
          <i className="bi bi-table me-2" aria-hidden="true" />
          {columns}列 × {records}行の空のシートが作成されます
        </p>
      </Modal.Body>
      <Modal.Footer>
        <Button variant="secondary" onClick={close}>
          キャンセル
        </Button>
        <Button variant="primary" onClick={create} disabled={!canCreate(columns, records)}>
          <i className="bi bi-plus me-1" aria-hidden="true" />
          作成
        </Button>
      </Modal.Footer>
    </Modal>
  );
}
