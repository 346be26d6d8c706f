// The sheet view's keys (pageKeys.ts), taken in the capture phase so that the grid does not also take
// Alt+Left as a cursor move: Alt+arrows, Alt+Home and Alt+End move between pages; Ctrl+F goes to the search
// field (the web view's own find stays off); Ctrl+S commits the pending changes, the text of a cell editor
// still open included. Like a click, a key does nothing while a page or a commit is on its way.

import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { keyBelongsElsewhere } from '../../workspace/shortcuts';
import type { GridHandle } from '../../grid/gridTypes';
import { sheetKey, type PageMove } from './pageKeys';

interface Options {
  grid: RefObject<GridHandle | null>;
  searchField: RefObject<HTMLInputElement | null>;
  moves: Record<PageMove, () => void>;
  commit: () => Promise<void>;
  /** a page load or a commit is on its way */
  busy: boolean;
}

export function usePageKeys(options: Options) {
  const latest = useRef(options);
  useLayoutEffect(() => {
    latest.current = options;
  });

  useEffect(() => {
    let alive = true;
    const dialogOpen = () => document.querySelector('.modal.show') !== null;
    const onKeyDown = (event: KeyboardEvent) => {
      const key = sheetKey(event);
      if (key === null) return;
      const { grid, searchField, moves, commit, busy } = latest.current;
      if (key.kind === 'commit') {
        event.preventDefault();
        if (dialogOpen() || busy) return;
        event.stopPropagation();
        // The editor's text becomes an edit in a task of the grid's own; the commit follows it.
        if (grid.current?.finishEditing()) window.setTimeout(() => alive && void latest.current.commit(), 0);
        else void commit();
      } else if (key.kind === 'search') {
        if (dialogOpen()) return;
        event.preventDefault();
        event.stopPropagation();
        searchField.current?.focus();
        searchField.current?.select();
      } else {
        if (keyBelongsElsewhere(event.target)) return;
        event.preventDefault();
        event.stopPropagation();
        if (!busy) moves[key.move]();
      }
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      alive = false;
      window.removeEventListener('keydown', onKeyDown, true);
    };
  }, []);
}
