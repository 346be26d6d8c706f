// The grid's own handling of the window's paste and copy events, for the cells of the grid that holds the
// focus.
//
// Ctrl+V: the block is written here from the paste event's own text. The library's paste reads the page's
// clipboard API instead, which answers with no text for what another program copied, and it would drop the
// rows past the last one. A paste into the open cell editor (it lives outside the grid) is its own.
//
// Ctrl+C over rows not held: taken before the library (whose listener is on the window too) would copy the
// placeholders; the program fetches the rows and copies them.

import type { GridSelection } from '@glideapps/glide-data-grid';
import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import type { ChangeSource, GridRange } from './gridTypes';
import { pastedCells } from './pastedBlock';

interface ClipboardEventsOptions {
  container: RefObject<HTMLDivElement | null>;
  selection: RefObject<GridSelection>;
  write(cells: Array<{ row: number; col: number; value: string }>, source: ChangeSource): void;
  selectedRanges(): GridRange[];
  coversUnheld(ranges: readonly GridRange[]): boolean;
  /** the program's copy of rows not held; absent: the library copies what it has */
  onCopyUnheld: ((ranges: GridRange[]) => void) | undefined;
}

export function useClipboardEvents(options: ClipboardEventsOptions): void {
  const latest = useRef(options);
  useLayoutEffect(() => {
    latest.current = options;
  });
  const { write } = options;

  useEffect(() => {
    const onPaste = (event: ClipboardEvent) => {
      const { container, selection } = latest.current;
      if (!container.current?.contains(document.activeElement)) return;
      const start = pasteStart(selection.current);
      if (!start) return;
      event.preventDefault();
      write(pastedCells(event.clipboardData?.getData('text/plain') ?? '', start), 'paste');
    };
    window.addEventListener('paste', onPaste);
    return () => window.removeEventListener('paste', onPaste);
  }, [write]);

  useEffect(() => {
    const onCopy = (event: ClipboardEvent) => {
      const { container, selectedRanges, coversUnheld, onCopyUnheld } = latest.current;
      if (!container.current?.contains(document.activeElement) || !onCopyUnheld) return;
      const ranges = selectedRanges();
      if (!coversUnheld(ranges)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      onCopyUnheld(ranges);
    };
    window.addEventListener('copy', onCopy, true);
    return () => window.removeEventListener('copy', onCopy, true);
  }, []);
}

/** Where a paste starts: the top-left cell of the current range, else a lone selected column or row. */
function pasteStart(selection: GridSelection): { row: number; col: number } | null {
  if (selection.current) return { row: selection.current.range.y, col: selection.current.range.x };
  if (selection.columns.length === 1) return { row: 0, col: selection.columns.first() ?? 0 };
  if (selection.rows.length === 1) return { row: selection.rows.first() ?? 0, col: 0 };
  return null;
}
