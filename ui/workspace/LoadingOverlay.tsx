// The one waiting indicator: covers the whole window above everything, dialogs and toasts included, and
// takes every click while shown. Always light, whatever the system colour scheme. Without controls of its own,
// it says when the wait is a query console statement's that holds the database, and offers to stop it.

import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import ConsoleQueryWait from './ConsoleQueryWait';

/** `children`: controls for the wait itself (the console's stop button), shown below the bar. */
export default function LoadingOverlay({ children = <ConsoleQueryWait /> }: { children?: ReactNode }) {
  // Rendered at body level so that no transformed or clipped ancestor can trap its fixed position.
  return createPortal(
    <div className="loading-overlay" data-bs-theme="light" role="status" aria-busy="true">
      <div className="loading-overlay-icon">
        <i className="bi bi-file-earmark-spreadsheet text-primary" aria-hidden="true" />
        <i className="bi bi-arrow-repeat text-primary loading-overlay-spinner" aria-hidden="true" />
      </div>
      <h4 className="loading-overlay-title fw-semibold text-dark">Sheetlark</h4>
      <p className="loading-overlay-text text-muted">データを処理しています...</p>
      <div className="loading-overlay-track">
        <div className="loading-overlay-bar" />
      </div>
      {children && <div className="loading-overlay-actions">{children}</div>}
    </div>,
    document.body,
  );
}
