// What the sheet view shows in place of the grid when the sheet has no rows (an empty file, or a load that
// failed before its first row), and the strip above the grid that gives the reason of a failed load whose
// earlier rows are still shown.

interface SheetEmptyStateProps {
  /** why loading failed, when it did */
  failure?: string;
}

export function SheetEmptyState({ failure }: SheetEmptyStateProps) {
  return (
    <div className="sheet-empty-state" role="status">
      <i className={'bi ' + (failure === undefined ? 'bi-inbox' : 'bi-exclamation-triangle text-danger')} aria-hidden="true" />
      <p className="sheet-empty-title">このシートにはデータがありません</p>
      {failure !== undefined && (
        <p className="sheet-empty-reason text-danger">
          読み込みに失敗しました: {failure}
        </p>
      )}
    </div>
  );
}

export function SheetLoadFailure({ failure }: { failure: string }) {
  return (
    <div className="sheet-load-failure alert alert-danger" role="alert">
      <i className="bi bi-exclamation-triangle-fill me-2" aria-hidden="true" />
      読み込みに失敗しました: {failure}（それまでに読み込んだ行を表示しています）
    </div>
  );
}
