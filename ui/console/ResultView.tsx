// The content of one result tab: a header with the result's number, row and column counts (and, when only
// the first rows came, how many the result holds), over the result's grid. A statement without result
// columns (UPDATE, CREATE, BEGIN...) has no grid: the tab says what it did instead ("228 行を更新しました"); one
// that changed rows and returned some (RETURNING) says both.

import { Badge, Card } from 'react-bootstrap';
import { formatCount } from '../common/formatCount';
import { hasNoColumns, isCut, outcomeText, type QueryResult } from './consoleQuery';
import ResultGrid from './ResultGrid';

export default function ResultView({ result, index }: { result: QueryResult; index: number }) {
  const outcome = outcomeText(result);
  const gridless = hasNoColumns(result) && outcome !== null;
  return (
    <Card
      className="result-view border-0 rounded-0"
      data-rows={result.rows.length}
      data-total={result.total}
      data-columns={result.columns.length}
      data-kind={result.kind ?? ''}
      data-changes={result.changes ?? ''}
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
          {!gridless && result.changes !== null && outcome !== null && (
            <Badge bg="success" data-testid="outcome-badge">
              {outcome}
            </Badge>
          )}
          {gridless ? (
            result.kind !== '' && <Badge bg="secondary">{result.kind}</Badge>
          ) : (
            <>
              <Badge bg="info">{formatCount(result.total)}行</Badge>
              <Badge bg="secondary">{result.columns.length}列</Badge>
            </>
          )}
        </span>
      </Card.Header>
      {gridless ? (
        <div className="result-outcome" data-testid="result-outcome">
          <i className="bi bi-check2-circle text-success" aria-hidden="true" />
          <div className="result-outcome-text fs-5" data-testid="outcome-text">
            {outcome}
          </div>
        </div>
      ) : (
        <ResultGrid result={result} />
      )}
    </Card>
  );
}
