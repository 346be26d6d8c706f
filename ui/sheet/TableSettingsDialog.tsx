// 高度な設定: the sheet's table name, its columns' display names, which columns are shown, and whether the
// sheet's first row is its header row (the column names, kept out of the rows). The working state is taken
// from the sheet view each time the dialog opens (the parent mounts it afresh) and changed only here;
// "キャンセル", the close mark and Escape drop it, "適用" hands it to the sheet view.
//
// "ヘッダー行をカラム名に設定" names the columns after the sheet's first row (in the sheet's own order,
// whatever the view's sort); once the sheet has a header row, the same place offers to turn it back into
// the first data row, and the columns still named after it get their letters back.

import '../style/settings.css';
import { useState } from 'react';
import { Button, Card, Col, Form, Row } from 'react-bootstrap';
import type { ColumnState } from './columnState';
import { namedByHeader, namedWithoutHeader, type HeaderChoice, type RowTexts } from './headerRow';
import { columnsProblem, shownCountText, tableNameProblem, type TableSettings } from './tableSettings';
import DialogFrame from '../common/DialogFrame';

interface TableSettingsDialogProps {
  table: string;
  /** false while the sheet still loads: its import writes to the table under its current name */
  canRename: boolean;
  columns: readonly ColumnState[];
  /** the texts of the sheet's header row by origin, or null when it has none */
  header: RowTexts | null;
  /** each column's letters, the name it gets back when the header row goes */
  letters: RowTexts;
  /** the sheet's first row, which would become its header row (null: the sheet has no rows) */
  firstRow(): Promise<{ id: number; texts: RowTexts } | null>;
  onApply(settings: TableSettings): void;
  onCancel(): void;
}

export default function TableSettingsDialog({
  table,
  canRename,
  columns,
  header,
  letters,
  firstRow,
  onApply,
  onCancel,
}: TableSettingsDialogProps) {
  const [name, setName] = useState(table);
  const [working, setWorking] = useState<ColumnState[]>(() => columns.map((c) => ({ ...c })));
  const [headerChoice, setHeaderChoice] = useState<HeaderChoice>({ kind: 'keep' });
  // The sheet's first row is on its way from the core.
  const [fetchingRow, setFetchingRow] = useState(false);
  const nameProblem = tableNameProblem(name);
  const columnProblem = columnsProblem(working);
  const hasHeader = headerChoice.kind === 'set' || (headerChoice.kind === 'keep' && header !== null);

  const change = (at: number, patch: Partial<ColumnState>) =>
    setWorking((list) => list.map((c, i) => (i === at ? { ...c, ...patch } : c)));

  const takeHeader = async () => {
    if (header !== null) {
      // The sheet's header row was taken back in this dialog: it stays after all.
      setWorking((list) => namedByHeader(list, header));
      setHeaderChoice({ kind: 'keep' });
      return;
    }
    setFetchingRow(true);
    try {
      const row = await firstRow();
      if (row === null) return;
      setWorking((list) => namedByHeader(list, row.texts));
      setHeaderChoice({ kind: 'set', rowId: row.id, texts: row.texts });
    } catch {
      // No row came: nothing changes.
    } finally {
      setFetchingRow(false);
    }
  };

  const dropHeader = () => {
    const texts = headerChoice.kind === 'set' ? headerChoice.texts : header;
    if (texts !== null) setWorking((list) => namedWithoutHeader(list, texts, letters));
    setHeaderChoice(header !== null ? { kind: 'remove' } : { kind: 'keep' });
  };

  return (
    <DialogFrame
      show
      onHide={onCancel}
      size="lg"
      scrollable
      staticBackdrop
      className="table-settings-dialog"
      tinted
      icon="bi-gear text-primary"
      title="高度な設定"
      bodyClassName="table-settings-body"
      footer={
        <>
          <Button variant="outline-secondary" onClick={onCancel}>
            キャンセル
          </Button>
          <Button variant="primary" disabled={nameProblem !== null || columnProblem !== null} onClick={() => onApply({ table: name, columns: working, header: headerChoice })}>
            <i className="bi bi-check-lg me-1" aria-hidden="true" />
            適用
          </Button>
        </>
      }
    >
      <Row className="g-4">
        <Col lg={5}>
          <Card className="h-100 border-0 shadow-sm">
            <Card.Header className="bg-body border-0">
              <h6 className="small text-body-secondary mb-0">
                <i className="bi bi-database me-2" aria-hidden="true" />
                テーブル設定
              </h6>
            </Card.Header>
            <Card.Body>
              <Form.Group controlId="table-settings-name">
                <Form.Label className="fw-semibold">テーブル名</Form.Label>
                <Form.Control
                  className="border-0 shadow-sm bg-body-tertiary"
                  value={name}
                  isInvalid={nameProblem !== null}
                  readOnly={!canRename}
                  onChange={(e) => setName(e.target.value)}
                />
                <Form.Control.Feedback type="invalid">{nameProblem}</Form.Control.Feedback>
                {!canRename && <Form.Text muted>読み込みが終わるまで変更できません</Form.Text>}
              </Form.Group>
              <hr className="mt-4" />
              <div className="mb-2">
                <i className="bi bi-magic text-info me-2" aria-hidden="true" />
                自動設定
              </div>
              {hasHeader ? (
                <>
                  <div className="small text-success mb-2" data-testid="header-state">
                    <i className="bi bi-check-circle-fill me-1" aria-hidden="true" />
                    1行目をカラム名として使用中
                  </div>
                  <Button variant="outline-secondary" className="w-100" onClick={dropHeader}>
                    <i className="bi bi-arrow-counterclockwise me-2" aria-hidden="true" />
                    ヘッダー行をデータに戻す
                  </Button>
                  <Form.Text muted>ヘッダー行を最初のデータ行に戻します</Form.Text>
                </>
              ) : (
                <>
                  <Button variant="outline-info" className="w-100" disabled={fetchingRow} onClick={() => void takeHeader()}>
                    <i className="bi bi-layout-three-columns me-2" aria-hidden="true" />
                    ヘッダー行をカラム名に設定
                  </Button>
                  <Form.Text muted>最初の行をカラム名として使用し、データの行から外します</Form.Text>
                </>
              )}
            </Card.Body>
          </Card>
        </Col>
        <Col lg={7}>
          <Card className="h-100 border-0 shadow-sm">
            <Card.Header className="bg-body border-0 d-flex align-items-center">
              <h6 className="small text-body-secondary mb-0">
                <i className="bi bi-layout-three-columns me-2" aria-hidden="true" />
                カラム設定
              </h6>
              <small className="text-body-secondary ms-auto" data-testid="shown-count">
                {shownCountText(working)}
              </small>
            </Card.Header>
            <Card.Body className="p-0">
              <Row className="g-0 bg-body-tertiary border-bottom small text-body-secondary fw-semibold py-1">
                <Col xs={1} className="text-center">
                  表示
                </Col>
                <Col xs={5}>カラム名 (表示)</Col>
                <Col xs={6}>物理名 (DB)</Col>
              </Row>
              {columnProblem !== null && (
                <div className="text-danger small px-3 py-2" role="alert">
                  {columnProblem}
                </div>
              )}
              <div className="table-settings-columns">
                {working.map((c, i) => (
                  <Row
                    key={c.origin}
                    className={'g-0 align-items-center py-3 ' + (i % 2 === 0 ? 'bg-body' : 'bg-body-tertiary')}
                    data-testid="column-row"
                  >
                    <Col xs={1} className="text-center">
                      <Form.Check
                        className="d-inline-block"
                        aria-label={c.origin + 'を表示'}
                        checked={c.shown}
                        onChange={(e) => change(i, { shown: e.target.checked })}
                      />
                    </Col>
                    <Col xs={5} className="d-flex align-items-center">
                      <i
                        className={'bi small me-1 ' + (c.shown ? 'bi-eye text-success' : 'bi-eye-slash text-body-secondary')}
                        aria-hidden="true"
                      />
                      <Form.Control
                        size="sm"
                        plaintext={false}
                        className="border-0 bg-transparent table-settings-name"
                        aria-label={c.origin + 'の表示名'}
                        value={c.name}
                        disabled={!c.shown}
                        onChange={(e) => change(i, { name: e.target.value })}
                      />
                    </Col>
                    <Col xs={6}>
                      <Form.Control
                        size="sm"
                        readOnly
                        tabIndex={-1}
                        className="border-0 bg-transparent text-body-secondary table-settings-origin"
                        aria-label={c.origin + 'の物理名'}
                        value={c.origin}
                      />
                    </Col>
                  </Row>
                ))}
              </div>
            </Card.Body>
          </Card>
        </Col>
      </Row>
    </DialogFrame>
  );
}
