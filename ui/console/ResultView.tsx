// The content of one result tab: a header with the result's number, row and column counts (and, when only
// the first rows came, how many the result holds), over the result's grid.

import { Badge, Card } from 'react-bootstrap';
import { formatCount } from '../sheet/paging';
import { isCut, type QueryResult } from './consoleQuery';
import ResultGrid from './ResultGrid';

export default function ResultView({ result, index }: { result: QueryResult; index: number }) {
  return (
    <Card
      className="result-view border-0 rounded-0"
      data-rows={result.rows.length}
      data-total={result.total}
      data-columns={result.columns.length}
    >
      <Card.Header className="bg-light border-0 py-2 d-flex align-items-center justify-content-between gap-2">
        <span className="fw-semibold text-nowrap">
          <i className="bi bi-check-circle text-success me-2" aria-hidden="true" />
          クエリ結果 #{index + 1}
        </span>
        <span className="d-flex align-items-center gap-2 text-nowrap">
          {isCut(result) && (
            <Badge bg="warning" text="dark" data-testid="cut-notice">
              <i className="bi bi-exclamation-triangle me-1" aria-hidden="true" />
              全 {formatCount(result.total)} 行のうち先頭の {formatCount(result.rows.length)} 行を表示しています
            </Badge>
          )}
          <Badge bg="info">{formatCount(result.total)}行</Badge>
          <Badge bg="secondary">{result.columns.length}列</Badge>
        </span>
      </Card.Header>
      <ResultGrid result={result} />
    </Card>
  );
}
