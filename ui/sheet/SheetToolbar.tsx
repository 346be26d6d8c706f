// The sheet view's toolbar: paging, page size, reload and commit on the left; the sheet's tools, the range
// and total texts and the export on the right. The page-size button and the range and total texts keep one
// width whatever they read, so no button moves sideways while the user pages. While conditions or a search
// narrow the rows, the total text names both counts: "該当 n 件 / 全 N 件".
//
// On a narrow window (the smallest is 800 px) every control stays in sight and clickable: the search field
// gives up width first, and the range and total texts stand one above the other in smaller type.

import { useState, type ReactNode } from 'react';
import { Dropdown } from 'react-bootstrap';
import Hint from '../common/Hint';
import IconButton from '../common/IconButton';
import { PAGE_KEYS } from './page/pageKeys';
import { canGoNext, canGoPrevious, matchedText, PAGE_SIZES, pageSizeLabel, rangeText, totalText } from './paging';

export interface SheetToolbarProps {
  offset: number;
  pageSize: number;
  /** the rows paged through: the matching rows while the rows are narrowed, else the sheet's */
  total: number;
  /** the sheet's own count of rows */
  sheetTotal: number;
  /** the rows that pass the conditions and the search, or null when nothing narrows the rows */
  matched: number | null;
  /** `matched` is a count still going on (shown growing) */
  counting?: boolean;
  /** rows in the grid on screen */
  rowCount: number;
  /** pending changes, shown on the commit button */
  pendingCount: number;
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
  /** the search field, after the left part's buttons */
  search?: ReactNode;
}

export default function SheetToolbar(props: SheetToolbarProps) {
  const { offset, pageSize, total, sheetTotal, matched, rowCount, pendingCount } = props;
  const hasPendingChanges = pendingCount > 0;
  const [sizeMenuOpen, setSizeMenuOpen] = useState(false);
  return (
    <div className="sheet-toolbar">
      <div className="sheet-toolbar-left">
        <IconButton
          icon="bi-chevron-double-left"
          tooltip="最初のデータまで移動する"
          keys={PAGE_KEYS.first}
          onClick={props.onFirst}
        />
        <IconButton
          icon="bi-chevron-left"
          tooltip="前のページを表示する"
          keys={PAGE_KEYS.previous}
          onClick={props.onPrevious}
          disabled={!canGoPrevious(offset, pageSize)}
        />
        <Dropdown className="d-inline-block" show={sizeMenuOpen} onToggle={(open) => setSizeMenuOpen(open)}>
          {/* Its tooltip would lie over the menu's first item: it stays away while the menu is open. */}
          <Hint text="表示件数を変更する" suppressed={sizeMenuOpen}>
            <Dropdown.Toggle
              size="sm"
              variant="secondary"
              className="sheet-page-size"
              aria-label={'表示件数を変更する: ' + pageSizeLabel(pageSize)}
            >
              {pageSizeLabel(pageSize)}
            </Dropdown.Toggle>
          </Hint>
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
          keys={PAGE_KEYS.next}
          onClick={props.onNext}
          disabled={!canGoNext(offset, pageSize, total)}
        />
        <IconButton
          icon="bi-chevron-double-right"
          tooltip="最後のデータまで移動する"
          keys={PAGE_KEYS.last}
          onClick={props.onLast}
        />
        <IconButton icon="bi-arrow-repeat" tooltip="再度データを取得する" onClick={props.onRefresh} />
        <IconButton
          icon="bi-arrow-up"
          tooltip="修正を SQLite に反映する"
          onClick={props.onCommit}
          disabled={!hasPendingChanges}
          variant={hasPendingChanges ? 'warning' : 'outline-secondary'}
          count={pendingCount}
        />
        {props.search}
      </div>
      <div className="sheet-toolbar-right">
        <IconButton icon="bi-list" tooltip="高度な機能を使用する" onClick={props.onTableSettings} />
        <IconButton icon="bi-code-slash" tooltip="任意のSQLを実行" onClick={props.onQueryConsole} />
        <span className="sheet-range-text" data-testid="range-text">
          <span className="sheet-range-span">{rangeText(offset, pageSize, total, rowCount)}</span>
          <span className="sheet-total-text" data-testid="total-text">
            {matched !== null && (
              <>
                <span data-testid="matched-text">{matchedText(matched, props.counting)}</span>
                {' / '}
              </>
            )}
            {totalText(sheetTotal)}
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
