// The export dialog: encoding (with the BOM switch while UTF-8 is chosen), line ending, quoting, line-break
// escaping and whether every row or the page on screen is written. The dialog stays mounted for as long as
// its sheet view exists, so the choices are kept from one opening to the next, also after キャンセル, and a
// new view starts afresh; "エクスポート" hands the result (bom false for the encodings other than UTF-8) to
// the sheet view, which closes the dialog.

import { useState, type ReactNode } from 'react';
import { Button, Card, Col, Form, Row } from 'react-bootstrap';
import {
  ENCODING_OPTIONS,
  exportResult,
  INITIAL_EXPORT_CHOICES,
  LINE_ENDING_OPTIONS,
  type ExportChoices,
  type ExportEncoding,
  type ExportResult,
  type LineEnding,
} from './exportChoices';
import DialogFrame from '../common/DialogFrame';

export interface ExportDialogProps {
  show: boolean;
  onClose(): void;
  onExport(result: ExportResult): void;
}

function CardHeading({ icon, children }: { icon: string; children: ReactNode }) {
  return (
    <Card.Header className="bg-white border-0">
      <h6 className="small text-muted mb-0">
        <i className={`bi ${icon} me-2`} aria-hidden="true" />
        {children}
      </h6>
    </Card.Header>
  );
}

interface SwitchRowProps {
  id: string;
  label: ReactNode;
  hint: string;
  checked: boolean;
  onChange(checked: boolean): void;
  fontSize?: string;
}

/** A label with its hint, and its switch at the right end of the row. */
function SwitchRow({ id, label, hint, checked, onChange, fontSize = '1rem' }: SwitchRowProps) {
  return (
    <div className="d-flex justify-content-between align-items-center">
      <div>
        <label htmlFor={id} className="form-label fw-semibold mb-0">
          {label}
        </label>
        <div className="small text-muted">{hint}</div>
      </div>
      <Form.Check
        type="switch"
        id={id}
        checked={checked}
        onChange={(e) => onChange(e.target.checked)}
        style={{ fontSize }}
        className="mb-0"
      />
    </div>
  );
}

export default function ExportDialog({ show, onClose, onExport }: ExportDialogProps) {
  const [choices, setChoices] = useState<ExportChoices>(INITIAL_EXPORT_CHOICES);
  const set = (change: Partial<ExportChoices>) => setChoices((latest) => ({ ...latest, ...change }));
  return (
    <DialogFrame
      show={show}
      onHide={onClose}
      size="lg"
      scrollable
      staticBackdrop
      className="export-dialog"
      tinted
      icon="bi-file-earmark-arrow-up text-primary"
      title="CSVエクスポート設定"
      bodyClassName="dialog-body"
      footer={
        <>
          <Button variant="outline-secondary" className="m-0" onClick={onClose}>
            キャンセル
          </Button>
          <Button variant="success" className="m-0" onClick={() => onExport(exportResult(choices))}>
            <i className="bi bi-download me-2" aria-hidden="true" />
            エクスポート
          </Button>
        </>
      }
    >
      <Row className="g-4">
        <Col md={6}>
          <Card className="border-0 shadow-sm h-100">
            <CardHeading icon="bi-globe">文字エンコーディング</CardHeading>
            <Card.Body>
              <Form.Group controlId="export-encoding">
                <Form.Label className="fw-semibold">文字コード</Form.Label>
                <Form.Select
                  className="border-0 shadow-sm dialog-select"
                  value={choices.encoding}
                  onChange={(e) => set({ encoding: e.target.value as ExportEncoding })}
                >
                  {ENCODING_OPTIONS.map((o) => (
                    <option key={o.value} value={o.value}>
                      {o.label}
                    </option>
                  ))}
                </Form.Select>
              </Form.Group>
              {choices.encoding === 'UTF-8' && (
                <>
                  <hr />
                  <SwitchRow
                    id="bom-switch"
                    label="BOM付与"
                    hint="バイトオーダーマークを付与"
                    checked={choices.bom}
                    onChange={(bom) => set({ bom })}
                  />
                </>
              )}
            </Card.Body>
          </Card>
        </Col>
        <Col md={6}>
          <Card className="border-0 shadow-sm h-100">
            <CardHeading icon="bi-code-slash">フォーマット設定</CardHeading>
            <Card.Body>
              <Form.Group controlId="export-line-ending">
                <Form.Label className="fw-semibold">改行コード</Form.Label>
                <Form.Select
                  className="border-0 shadow-sm dialog-select"
                  value={choices.lineEnding}
                  onChange={(e) => set({ lineEnding: e.target.value as LineEnding })}
                >
                  {LINE_ENDING_OPTIONS.map((o) => (
                    <option key={o.value} value={o.value}>
                      {o.label}
                    </option>
                  ))}
                </Form.Select>
              </Form.Group>
              <hr />
              <div className="d-flex flex-column gap-3">
                <SwitchRow
                  id="quote-switch"
                  label={
                    <>
                      <i className="bi bi-quote text-info small me-1" aria-hidden="true" />
                      クオート囲み
                    </>
                  }
                  hint="すべての値をダブルクオートで囲む"
                  checked={choices.quoteAll}
                  onChange={(quoteAll) => set({ quoteAll })}
                />
                <SwitchRow
                  id="escape-switch"
                  label={
                    <>
                      <i className="bi bi-arrow-down-up text-warning small me-1" aria-hidden="true" />
                      改行エスケープ
                    </>
                  }
                  hint={'セル内改行を\\nでエスケープ'}
                  checked={choices.escapeNewline}
                  onChange={(escapeNewline) => set({ escapeNewline })}
                />
              </div>
            </Card.Body>
          </Card>
        </Col>
      </Row>
      <Card className="border-0 shadow-sm mt-4">
        <CardHeading icon="bi-download">出力オプション</CardHeading>
        <Card.Body>
          <SwitchRow
            id="all-switch"
            label={
              <>
                <i
                  className={`bi me-2 ${choices.all ? 'bi-toggle-on text-success' : 'bi-toggle-off text-muted'}`}
                  aria-hidden="true"
                />
                全件出力
              </>
            }
            hint={choices.all ? 'すべてのデータを出力' : '現在表示中のデータのみ出力'}
            checked={choices.all}
            onChange={(all) => set({ all })}
            fontSize="1.25rem"
          />
        </Card.Body>
      </Card>
    </DialogFrame>
  );
}
