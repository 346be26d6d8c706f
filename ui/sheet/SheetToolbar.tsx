// The sheet view's toolbar: paging, page size, reload and commit on the left; the sheet's tools, the range
// and total texts and the export on the right.

import { Dropdown, OverlayTrigger, Tooltip } from 'react-bootstrap';
import IconButton from './IconButton';
import { canGoNext, canGoPrevious, PAGE_SIZES, pageSizeLabel, rangeText, totalText } from './paging';

export interface SheetToolbarProps {
  offset: number;
  pageSize: number;
  total: number;
  /** rows in the grid on screen */
  rowCount: number;
  hasPendingChanges: boolean;
  onFirst(): void;
  onPrevious(): void;
  onPageSize(size: number): void;
  onNext(): void;
  onLast(): void;
  onRefresh(): void;
  onCommit(): void;
  onTableSettings(): void;
  onQueryConsole(): void;
  onExport(): void;
}

export default function SheetToolbar(props: SheetToolbarProps) {
  const { offset, pageSize, total, rowCount, hasPendingChanges } = props;
  return (
    <div className="sheet-toolbar">
      <div className="sheet-toolbar-left">
        <IconButton icon="bi-chevron-double-left" tooltip="最初のデータまで移動する" onClick={props.onFirst} />
        <IconButton
          icon="bi-chevron-left"
          tooltip="前のページを表示する"
          onClick={props.onPrevious}
          disabled={!canGoPrevious(offset, pageSize)}
        />
        <Dropdown className="d-inline-block">
          {/* Its tooltip lies over the menu's first item; tooltips let clicks through (workspace.css). */}
          <OverlayTrigger placement="bottom" overlay={<Tooltip>表示件数を変更する</Tooltip>}>
            <Dropdown.Toggle size="sm" variant="secondary" aria-label={'表示件数を変更する: ' + pageSizeLabel(pageSize)}>
              {pageSizeLabel(pageSize)}
            </Dropdown.Toggle>
          </OverlayTrigger>
          <Dropdown.Menu>
            {PAGE_SIZES.map((size) => (
              <Dropdown.Item key={size} active={size === pageSize} onClick={() => props.onPageSize(size)}>
                {pageSizeLabel(size)}
              </Dropdown.Item>
            ))}
          </Dropdown.Menu>
        </Dropdown>
        <IconButton
          icon="bi-chevron-right"
          tooltip="次のページを表示する"
          onClick={props.onNext}
          disabled={!canGoNext(offset, pageSize, total)}
        />
        <IconButton icon="bi-chevron-double-right" tooltip="最後のデータまで移動する" onClick={props.onLast} />
        <IconButton icon="bi-arrow-repeat" tooltip="再度データを取得する" onClick={props.onRefresh} />
        <IconButton
          icon="bi-arrow-up"
          tooltip="修正を SQLite に反映する"
          onClick={props.onCommit}
          disabled={!hasPendingChanges}
          variant={hasPendingChanges ? 'warning' : 'outline-secondary'}
        />
      </div>
      <div className="sheet-toolbar-right">
        <IconButton icon="bi-list" tooltip="高度な機能を使用する" onClick={props.onTableSettings} />
        <IconButton icon="bi-code-slash" tooltip="任意のSQLを実行" onClick={props.onQueryConsole} />
        <span className="sheet-range-text" data-testid="range-text">
          {rangeText(offset, pageSize, total, rowCount)}
          <span className="sheet-total-text" data-testid="total-text">
            {totalText(total)}
          </span>
        </span>
        <IconButton
          icon="bi-file-earmark-arrow-up"
          tooltip="CSVファイルをエクスポート"
          onClick={props.onExport}
          placement="bottom-end"
        />
      </div>
    </div>
  );
}
