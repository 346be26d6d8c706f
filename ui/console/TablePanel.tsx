// The list of tables beside the editor: the open sheets by their tab names with their table names, each with
// its columns by display name beside the real name (col_N) and its number and date columns, then the other
// tables. A click on a name puts it at the editor's cursor, quoted when SQL needs it. The list folds away to a
// narrow strip, and each table's columns fold under its name.

import { useState, type ReactNode } from 'react';
import { Button } from 'react-bootstrap';
import Hint from '../common/Hint';
import { sqlName, type CatalogColumn, type CatalogTable } from './catalog';

export interface TablePanelProps {
  catalog: readonly CatalogTable[];
  open: boolean;
  onToggle(): void;
  /** puts an SQL name at the editor's cursor */
  onInsert(name: string): void;
}

/** A button that inserts a name; pressing it leaves the focus (and so the cursor) in the editor. */
function NameButton({ name, className, title, onInsert, children }: {
  name: string;
  className: string;
  title: string;
  onInsert(name: string): void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={'table-panel-name ' + className}
      title={title}
      data-insert={sqlName(name)}
      onMouseDown={(e) => e.preventDefault()}
      onClick={() => onInsert(sqlName(name))}
    >
      {children}
    </button>
  );
}

function ColumnItem({ column, onInsert }: { column: CatalogColumn; onInsert(name: string): void }) {
  return (
    <li className={'table-panel-column' + (column.hidden ? ' text-muted' : '')} data-column={column.name} data-label={column.label ?? ''}>
      <NameButton name={column.name} className="table-panel-column-name" title={`${column.name} を挿入`} onInsert={onInsert}>
        {column.label !== null && <span className="table-panel-label">{column.label}</span>}
        <code>{column.name}</code>
        {column.hidden && <i className="bi bi-eye-slash ms-1" aria-label="非表示の列" />}
      </NameButton>
      {column.number && (
        <NameButton name={column.number} className="table-panel-form" title={`${column.number}（数値）を挿入`} onInsert={onInsert}>
          数値
        </NameButton>
      )}
      {column.date && (
        <NameButton name={column.date} className="table-panel-form" title={`${column.date}（日付）を挿入`} onInsert={onInsert}>
          日付
        </NameButton>
      )}
    </li>
  );
}

function TableItem({ entry, onInsert }: { entry: CatalogTable; onInsert(name: string): void }) {
  const [folded, setFolded] = useState(false);
  return (
    <li className="table-panel-table" data-table={entry.table} data-sheet={entry.sheet ?? ''}>
      <div className="table-panel-table-head">
        <Button
          variant="link"
          size="sm"
          className="table-panel-fold"
          aria-label={folded ? '列を表示' : '列を隠す'}
          title={folded ? '列を表示' : '列を隠す'}
          aria-expanded={!folded}
          onClick={() => setFolded(!folded)}
        >
          <i className={'bi ' + (folded ? 'bi-chevron-right' : 'bi-chevron-down')} aria-hidden="true" />
        </Button>
        <NameButton name={entry.table} className="table-panel-table-name" title={`${entry.table} を挿入`} onInsert={onInsert}>
          {entry.sheet !== null && <span className="table-panel-sheet">{entry.sheet}</span>}
          <code>{entry.table}</code>
        </NameButton>
      </div>
      {!folded && (
        <ul className="table-panel-columns">
          {entry.columns.map((column) => (
            <ColumnItem key={column.name} column={column} onInsert={onInsert} />
          ))}
        </ul>
      )}
    </li>
  );
}

/** The button that folds the list away or brings it back. */
function PanelToggle({ open, onToggle }: { open: boolean; onToggle(): void }) {
  const text = open ? 'テーブル一覧を隠す' : 'テーブル一覧を表示';
  return (
    <Hint text={text} placement="right">
      <Button variant="link" size="sm" aria-label={text} onClick={onToggle}>
        <i className={'bi ' + (open ? 'bi-chevron-double-left' : 'bi-layout-sidebar')} aria-hidden="true" />
      </Button>
    </Hint>
  );
}

export default function TablePanel({ catalog, open, onToggle, onInsert }: TablePanelProps) {
  if (!open) {
    return (
      <div className="table-panel table-panel-folded" data-testid="table-panel" data-open="false">
        <PanelToggle open={false} onToggle={onToggle} />
      </div>
    );
  }
  return (
    <div className="table-panel" data-testid="table-panel" data-open="true">
      <div className="table-panel-head">
        <span className="fw-semibold">
          <i className="bi bi-table me-1" aria-hidden="true" />
          テーブル
        </span>
        <PanelToggle open onToggle={onToggle} />
      </div>
      {catalog.length === 0 ? (
        <p className="table-panel-empty text-muted">テーブルはありません</p>
      ) : (
        <ul className="table-panel-tables">
          {catalog.map((entry) => (
            <TableItem key={entry.table} entry={entry} onInsert={onInsert} />
          ))}
        </ul>
      )}
    </div>
  );
}
