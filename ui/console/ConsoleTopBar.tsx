// The console's top bar: its name at the left; at the right the elapsed time of the last run, the number of
// results, the options menu and the run button (disabled while a run is on its way or the query is blank).

import { Badge, Button, Card, Col, Dropdown, Row } from 'react-bootstrap';

export interface ConsoleTopBarProps {
  elapsed: number;
  resultCount: number;
  running: boolean;
  blank: boolean;
  onCopyQuery(): void;
  onClearResults(): void;
  onRun(): void;
}

export default function ConsoleTopBar({ elapsed, resultCount, running, blank, ...actions }: ConsoleTopBarProps) {
  return (
    <Card className="console-top-bar border-0 rounded-0 shadow-sm">
      <Card.Header className="bg-white border-0 py-2">
        <Row className="align-items-center g-2">
          <Col md={6} className="d-flex align-items-center gap-2">
            <i className="bi bi-database text-primary fs-4" aria-hidden="true" />
            <div>
              <div className="fw-bold">SQL Console</div>
              <small className="text-muted">データ分析・クエリ実行環境</small>
            </div>
          </Col>
          <Col md={6} className="d-flex align-items-center justify-content-md-end gap-2">
            {elapsed > 0 && (
              <Badge bg="info" data-testid="elapsed-badge">
                <i className="bi bi-clock me-1" aria-hidden="true" />
                {elapsed}ms
              </Badge>
            )}
            {resultCount > 0 && (
              <Badge bg="success" data-testid="results-badge">
                <i className="bi bi-check-circle me-1" aria-hidden="true" />
                {resultCount}件の結果
              </Badge>
            )}
            <Dropdown>
              <Dropdown.Toggle size="sm" variant="outline-secondary">
                オプション
              </Dropdown.Toggle>
              <Dropdown.Menu align="end">
                <Dropdown.Item onClick={actions.onCopyQuery}>
                  <i className="bi bi-clipboard me-2" aria-hidden="true" />
                  クエリをコピー
                </Dropdown.Item>
                <Dropdown.Item onClick={actions.onClearResults}>
                  <i className="bi bi-trash me-2" aria-hidden="true" />
                  結果をクリア
                </Dropdown.Item>
              </Dropdown.Menu>
            </Dropdown>
            <Button size="sm" variant="success" disabled={running || blank} onClick={actions.onRun} data-testid="run-button">
              <i className={'bi bi-play-fill me-1' + (running ? ' console-run-spinning' : '')} aria-hidden="true" />
              実行
            </Button>
          </Col>
        </Row>
      </Card.Header>
    </Card>
  );
}
