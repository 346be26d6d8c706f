// Where the user is in the sheet view (page, page size, scroll, selection), noted in the view-state cache as
// it changes so that the sheet comes back the same when its tab is chosen again; and where the grid stands on
// a page that arrives (pagePlace.ts): a reload of the same page keeps the scroll and the selection, the page
// left last time comes back where the user left it, another page starts at its first row.

import { useCallback, useLayoutEffect, useRef, type RefObject } from 'react';
import type { GridHandle, GridRange, ScrollOffsets } from '../../grid/gridTypes';
import { viewStateCache, type SheetViewState } from '../viewStateCache';
import { placeForArrivingPage, type PageKey, type PagePlace } from './pagePlace';

interface Options {
  table: string;
  grid: RefObject<GridHandle | null>;
  /** where the user was when this sheet was last on screen, if it was */
  saved: SheetViewState | undefined;
  /** the page asked for now */
  asked: () => PageKey;
  /** what else the cache keeps of the view, as it is now */
  rest: () => Pick<SheetViewState, 'headerOfferDeclined' | 'rowHeights'>;
}

export function usePlaceMemory(options: Options) {
  const { table, grid, saved } = options;
  const latest = useRef(options);
  useLayoutEffect(() => {
    latest.current = options;
  });
  const selection = useRef<GridRange[]>([]);
  // The page the grid shows (null before the first), and the place left last time until a page arrives.
  const onScreen = useRef<PageKey | null>(null);
  const placeLeft = useRef(saved?.shown ?? null);

  const remember = useCallback(() => {
    const shown = onScreen.current;
    const { asked, rest } = latest.current;
    viewStateCache.set(table, {
      ...rest(),
      ...asked(),
      shown:
        shown === null
          ? placeLeft.current
          : { ...shown, scroll: grid.current?.getScrollOffsets() ?? { top: 0, left: 0 }, selection: selection.current },
    });
  }, [table, grid]);

  /** A page arrives: where its grid stands, which from now on is the place on screen. */
  const arrive = useCallback(
    (arriving: PageKey): PagePlace => {
      const current = { scroll: grid.current?.getScrollOffsets() ?? { top: 0, left: 0 }, selection: selection.current };
      const place = placeForArrivingPage(arriving, onScreen.current, current, placeLeft.current);
      placeLeft.current = null;
      onScreen.current = arriving;
      selection.current = place.selection;
      return place;
    },
    [grid],
  );

  /** A new grid takes the place worked out for its page; resolves to the selection it stands with. */
  const restore = useCallback(
    (scroll: ScrollOffsets | null): GridRange[] => {
      const g = grid.current;
      if (g) {
        if (!g.selectRanges(selection.current)) selection.current = [];
        if (scroll) g.setScrollOffsets(scroll);
      }
      return selection.current;
    },
    [grid],
  );

  const selectionEnded = useCallback(
    (ranges: GridRange[]) => {
      selection.current = ranges;
      remember();
    },
    [remember],
  );

  return { remember, arrive, restore, selectionEnded };
}
