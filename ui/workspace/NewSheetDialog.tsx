// The dialog that creates an empty sheet of a chosen size. The fields start at 5 columns and 100 rows and go
// back to that whenever the dialog closes.

import { useState } from 'react';
import { Button, Col, Form, Modal, Row } from 'react-bootstrap';
import { canCreate, COLUMN_LIMITS, parseCount, RECORD_LIMITS } from './newSheet';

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
          <Col md={6}>
            <Form.Group controlId="new-sheet-columns">
              <Form.Label>カラム数</Form.Label>
              <Form.Control
                type="number"
                min={COLUMN_LIMITS.min}
                max={COLUMN_LIMITS.max}
                value={columns}
                onChange={(e) => setColumns(parseCount(e.target.value))}
              />
              <Form.Text>1〜50の範囲で指定してください</Form.Text>
            </Form.Group>
          </Col>
          <Col md={6}>
            <Form.Group controlId="new-sheet-records">
              <Form.Label>レコード数</Form.Label>
              <Form.Control
                type="number"
                min={RECORD_LIMITS.min}
                max={RECORD_LIMITS.max}
                value={records}
                onChange={(e) => setRecords(parseCount(e.target.value))}
              />
              <Form.Text>1〜10,000の範囲で指定してください</Form.Text>
            </Form.Group>
          </Col>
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
