// Sort and filter conditions of one column. Each opening starts from that column's own settings (the parent
// mounts the dialog afresh for every opening); "キャンセル" and the close mark drop what was entered, "適用"
// hands the settings back. A sort by number or date, or a comparison as numbers, that no cell of the column
// can take part in (no cell has that form) says so, rather than leave the rows as they were without a word.

import '../style/settings.css';
import { useEffect, useState } from 'react';
import Hint from '../common/Hint';
import { Badge, Button, Card, Col, Form, InputGroup, Row } from 'react-bootstrap';
import type { ColumnState, FilterCondition, FilterOperator, SortType } from './columnState';
import {
  COMPARE_TYPES,
  hasCompareType,
  missingFormText,
  newCondition,
  OPERATORS,
  settingsOf,
  SORT_ORDERS,
  SORT_TYPES,
  type CellForm,
  type ColumnSettings,
} from './columnSettings';
import DialogFrame from '../common/DialogFrame';

interface ColumnSettingsDialogProps {
  column: ColumnState;
  /** the forms (number, date) that some cell of the column has */
  presentForms?(): Promise<readonly CellForm[]>;
  onApply(settings: ColumnSettings): void;
  onCancel(): void;
}

export default function ColumnSettingsDialog({ column, presentForms, onApply, onCancel }: ColumnSettingsDialogProps) {
  const [settings, setSettings] = useState<ColumnSettings>(() => settingsOf(column));
  const { sortOrder, sortType, conditions } = settings;
  // Which forms the column's cells have; null until the core said (or when it could not).
  const [present, setPresent] = useState<ReadonlySet<CellForm> | null>(null);
  useEffect(() => {
    let current = true;
    presentForms?.().then(
      (forms) => current && setPresent(new Set(forms)),
      () => {},
    );
    return () => {
      current = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- asked once per opening
  }, []);
  const sortProblem = sortOrder === 'none' ? null : missingFormText(sortType, present);

  const setConditions = (change: (list: FilterCondition[]) => FilterCondition[]) =>
    setSettings((s) => ({ ...s, conditions: change(s.conditions) }));
  const changeCondition = (at: number, change: Partial<FilterCondition>) =>
    setConditions((list) => list.map((c, i) => (i === at ? { ...c, ...change } : c)));
  const addCondition = () => setConditions((list) => [...list, newCondition()]);

  return (
    <DialogFrame
      show
      onHide={onCancel}
      size="lg"
      scrollable
      staticBackdrop
      className="column-settings-dialog"
      icon="bi-funnel"
      title={<>{column.name} - 並べ替え・フィルタ</>}
      footer={
        <>
          <Button variant="outline-secondary" onClick={onCancel}>
            キャンセル
          </Button>
          <Button variant="primary" onClick={() => onApply(settings)}>
            <i className="bi bi-check-lg me-1" aria-hidden="true" />
            適用
          </Button>
        </>
      }
    >
      <Row className="g-3">
        <Col md={5}>
          <Card className="h-100">
            <Card.Header className="d-flex align-items-center">
              <i className="bi bi-sort-down me-2" aria-hidden="true" />
              並べ替え
              {sortOrder !== 'none' && (
                <Badge bg={sortOrder === 'asc' ? 'success' : 'danger'} className="ms-auto" data-testid="sort-badge">
                  <i className={'bi me-1 ' + (sortOrder === 'asc' ? 'bi-arrow-up' : 'bi-arrow-down')} aria-hidden="true" />
                  {sortOrder === 'asc' ? '昇順' : '降順'}
                </Badge>
              )}
            </Card.Header>
            <Card.Body>
              <Form.Group controlId="column-sort-order">
                <Form.Label>
                  <i
                    className={
                      'bi me-1 ' +
                      (sortOrder === 'asc'
                        ? 'bi-arrow-up text-success'
                        : sortOrder === 'desc'
                          ? 'bi-arrow-down text-danger'
                          : 'bi-sort-down text-body-secondary')
                    }
                    aria-hidden="true"
                  />
                  順序
                </Form.Label>
                <Form.Select
                  value={sortOrder}
                  onChange={(e) => setSettings((s) => ({ ...s, sortOrder: e.target.value as ColumnSettings['sortOrder'] }))}
                >
                  {SORT_ORDERS.map((o) => (
                    <option key={o.value} value={o.value}>
                      {o.label}
                    </option>
                  ))}
                </Form.Select>
              </Form.Group>
              {sortOrder !== 'none' && (
                <>
                  <hr />
                  <Form.Group controlId="column-sort-type">
                    <Form.Label>比較方法</Form.Label>
                    <Form.Select
                      value={sortType}
                      onChange={(e) => setSettings((s) => ({ ...s, sortType: e.target.value as SortType }))}
                    >
                      {SORT_TYPES.map((t) => (
                        <option key={t.value} value={t.value}>
                          {t.label}
                        </option>
                      ))}
                    </Form.Select>
                    <Form.Text muted>データの種類に応じて選択してください</Form.Text>
                    {sortProblem !== null && (
                      <div className="small text-danger mt-1" role="alert" data-testid="form-warning">
                        <i className="bi bi-exclamation-triangle me-1" aria-hidden="true" />
                        {sortProblem}。並べ替えても順序は変わりません。
                      </div>
                    )}
                  </Form.Group>
                </>
              )}
            </Card.Body>
          </Card>
        </Col>
        <Col md={7}>
          <Card className="h-100">
            <Card.Header className="d-flex align-items-center">
              <i className="bi bi-funnel me-2" aria-hidden="true" />
              フィルタ条件
              {conditions.length > 0 && (
                <Badge bg="info" className="ms-auto" data-testid="condition-badge">
                  <i className="bi bi-funnel me-1" aria-hidden="true" />
                  {conditions.length}件の条件
                </Badge>
              )}
            </Card.Header>
            <Card.Body>
              {conditions.length === 0 ? (
                <div className="text-center py-3">
                  <i className="bi bi-funnel fs-1 opacity-25 d-block" aria-hidden="true" />
                  <p className="text-body-secondary">フィルタ条件が設定されていません</p>
                  <Button size="sm" variant="outline-primary" onClick={addCondition}>
                    <i className="bi bi-plus-lg me-1" aria-hidden="true" />
                    最初の条件を追加
                  </Button>
                </div>
              ) : (
                <>
                  {conditions.map((c, i) => (
                    <ConditionBox
                      key={i}
                      number={i + 1}
                      condition={c}
                      missingForm={hasCompareType(c.operator) ? missingFormText(c.compareType ?? 'real', present) : null}
                      onChange={(change) => changeCondition(i, change)}
                      onRemove={() => setConditions((list) => list.filter((_, j) => j !== i))}
                    />
                  ))}
                  <Button size="sm" variant="outline-primary" className="w-100" onClick={addCondition}>
                    <i className="bi bi-plus-lg me-1" aria-hidden="true" />
                    条件を追加
                  </Button>
                </>
              )}
            </Card.Body>
          </Card>
        </Col>
      </Row>
    </DialogFrame>
  );
}

interface ConditionBoxProps {
  number: number;
  condition: FilterCondition;
  /** why a comparison as numbers has nothing to compare, or null */
  missingForm: string | null;
  onChange(change: Partial<FilterCondition>): void;
  onRemove(): void;
}

function ConditionBox({ number, condition, missingForm, onChange, onRemove }: ConditionBoxProps) {
  const { operator, value, compareType } = condition;
  const withCompare = hasCompareType(operator);
  const sign = OPERATORS.find((o) => o.value === operator)?.sign ?? '';
  const title = '条件 ' + number;
  return (
    <div
      className={'column-condition border rounded p-2 mb-2 ' + (number % 2 === 1 ? 'bg-body' : 'bg-body-tertiary')}
      data-testid="condition"
    >
      <div className="d-flex align-items-center mb-1">
        <small className="fw-bold text-body-secondary">{title}</small>
        {/* The program's own tooltip: it goes with its button (the web view's leaves a title's behind). */}
        <Hint text={title + 'を削除'} placement="left">
          <Button size="sm" variant="outline-danger" className="ms-auto" aria-label={title + 'を削除'} onClick={onRemove}>
            <i className="bi bi-trash" aria-hidden="true" />
          </Button>
        </Hint>
      </div>
      <Row className="g-2">
        <Col xs={4}>
          <Form.Label className="small mb-0">演算子</Form.Label>
          <Form.Select
            size="sm"
            aria-label={title + 'の演算子'}
            value={operator}
            onChange={(e) => onChange({ operator: e.target.value as FilterOperator })}
          >
            {OPERATORS.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </Form.Select>
        </Col>
        <Col xs={8}>
          <Form.Label className="small mb-0">値</Form.Label>
          <InputGroup size="sm">
            <InputGroup.Text aria-hidden="true" className="column-condition-sign">
              {sign === '' ? <i className="bi bi-search" /> : sign}
            </InputGroup.Text>
            <Form.Control
              aria-label={title + 'の値'}
              placeholder="検索値を入力"
              value={value}
              onChange={(e) => onChange({ value: e.target.value })}
            />
          </InputGroup>
        </Col>
        {withCompare && (
          // On a row of its own: beside the value, neither its text nor the value's placeholder fitted.
          <Col xs={12}>
            <Form.Label className="small mb-0">比較方法</Form.Label>
            <Form.Select
              size="sm"
              aria-label={title + 'の比較方法'}
              value={compareType ?? 'real'}
              onChange={(e) => onChange({ compareType: e.target.value as 'real' | 'string' })}
            >
              {COMPARE_TYPES.map((t) => (
                <option key={t.value} value={t.value}>
                  {t.label}
                </option>
              ))}
            </Form.Select>
          </Col>
        )}
      </Row>
      {missingForm !== null && (
        <div className="small text-danger mt-1" role="alert" data-testid="form-warning">
          <i className="bi bi-exclamation-triangle me-1" aria-hidden="true" />
          {missingForm}。この条件に合う行はありません。
        </div>
      )}
    </div>
  );
}
