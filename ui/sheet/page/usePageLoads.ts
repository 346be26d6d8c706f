// The sheet view's page loading and polling (the state in pageLoads.ts): while the sheet still loads, the
// column list and the total are asked for once a second, so the total grows and new columns appear; the first
// page is asked for once the column list arrived, and emit-first (of any sheet) and the end of loading bring
// the rows again. A page move, another page size or a reload loads the page; a reload nobody asked for (the
// first batch, the first page of a loading sheet) neither starts nor lands while edits are pending.
//
// A page's first block tells its row count (the count may come after it, useMatchedCount.ts: the page then
// has its largest possible length until the count arrives) and starts the page window (usePageWindow.ts),
// which fetches the other blocks as they come into view.

import { useCallback, useEffect, useLayoutEffect, useReducer, useRef, type RefObject } from 'react';
import { invoke, listen, type SelectArgs, type SheetInfoResult, type SheetSelectResult } from '../../transport';
import type { FileEntry } from '../../workspace/fileList';
import type { ColumnState } from '../columnState';
import { pendingCount, rowShifts } from '../editing/pendingEdits';
import type { GridHandle } from '../../grid/gridTypes';
import { isNarrowed, selectArgs } from '../pageQuery';
import type { MatchedCount } from '../useMatchedCount';
import { blockWindow, pageRowCount } from './pageBlocks';
import {
  arrivingRowCount,
  fallbackOffset,
  initialPageLoads,
  pageLoading,
  pageLoadsReducer,
  type PageLoadAction,
} from './pageLoads';
import type { PagePlace, PageKey } from './pagePlace';
import { PageRows } from '../../grid/pageRows';
import type { PendingEdits } from './usePendingEdits';
import { useLiveTimers } from './useLiveTimers';

/** While a sheet loads, its columns and total are asked for this often. */
export const COLUMN_REFRESH_INTERVAL_MS = 1000;
/** The first page is asked for this long after the column list arrived. */
export const FIRST_PAGE_DELAY_MS = 100;

interface Options {
  table: string;
  entry: FileEntry;
  /** the page and page size to start on */
  start: { offset: number; pageSize: number };
  grid: RefObject<GridHandle | null>;
  edits: Pick<PendingEdits, 'editsRef' | 'pageArrived'>;
  pageWindow: {
    start(key: number, offset: number, pageSize: number, rows: number, args: SelectArgs, first: SheetSelectResult): void;
  };
  count: Pick<MatchedCount, 'matched' | 'pageRequested' | 'pageAnswered'>;
  /** where the grid stands on an arriving page */
  arrive: (page: PageKey) => PagePlace;
  /** the column list as it is now (it changes between renders through the view's own ref) */
  columns: () => ColumnState[];
  search: string;
  /** the column list answer, for the rest of the view (columns, header row); the total is taken here */
  onInfo: (info: SheetInfoResult) => void;
}

export function usePageLoads(options: Options) {
  const { table, entry, grid, edits, count } = options;
  const { editsRef, pageArrived } = edits;
  const [state, dispatch] = useReducer(pageLoadsReducer, options.start, initialPageLoads);
  const { alive, later } = useLiveTimers();
  // What timers and answers must read: the latest values, not those of the render that started them.
  const latest = useRef({ options, state });
  useLayoutEffect(() => {
    latest.current = { options, state };
  });
  const pageKey = useRef(0);
  // A page whose matching rows are counted after it: once the count is in, the page has its real length.
  const provisional = useRef(false);
  const { pageRequested, pageAnswered } = count;

  // `unrequested`: a reload nobody asked for, which neither starts nor lands while edits are pending.
  const load = useCallback(
    async (unrequested = false) => {
      const { options: now, state: asked } = latest.current;
      const list = now.columns();
      const { offset: from, pageSize: size } = asked;
      const editing = () => unrequested && pendingCount(editsRef.current) > 0;
      if (list.length === 0 || editing()) return;
      dispatch({ type: 'started' });
      try {
        // The first block of the page; the matching rows may be counted after it (emit-count).
        const first = blockWindow(from, size, 0, null);
        const args = { ...selectArgs(table, list, first.offset, first.limit, now.search), countLater: true };
        pageRequested();
        const narrowed = isNarrowed(list, now.search);
        let result = await invoke('invoke_select', args);
        if (!alive.current || editing()) return;
        // An empty page past the offset tells nothing of the count, and without it the view cannot fall back to
        // the last page of the matching rows: this once, the count comes with the page.
        if (narrowed && result.data.length === 0 && result.matched === null && from > 0) {
          result = await invoke('invoke_select', { ...args, countLater: false });
          if (!alive.current || editing()) return;
        }
        pageAnswered(narrowed ? args : null, result.matched);
        // Every page brings the sheet's own count: after a commit or a reload the total, the range and the last
        // page are the sheet's as it is now.
        dispatch({ type: 'total', total: result.total });
        const block = { length: result.data.length, matched: result.matched, total: result.total };
        const fallback = fallbackOffset(narrowed, from, size, block);
        if (fallback !== null && latest.current.state.offset === from) {
          dispatch({ type: 'move', offset: fallback });
          return;
        }
        const place = latest.current.options.arrive({ offset: from, pageSize: size });
        const { rows, provisional: counting } = arrivingRowCount(from, size, first.limit, block);
        provisional.current = counting;
        const data = PageRows.empty<string[]>(rows);
        result.data.forEach((cells, i) => data.set(i, cells));
        const key = ++pageKey.current;
        latest.current.options.pageWindow.start(key, from, size, rows, args, result);
        dispatch({ type: 'arrived', page: { key, data, rows, offset: from, scroll: place.scroll } });
        pageArrived(result.ids, result.ordinals, rows);
      } catch (err) {
        // The previous grid stays; after a commit it takes no edits until a page comes.
        if (alive.current && editsRef.current.outdated) dispatch({ type: 'reloadFailed', message: String(err) });
      } finally {
        if (alive.current) dispatch({ type: 'ended' });
      }
    },
    [table, alive, editsRef, pageArrived, pageRequested, pageAnswered],
  );

  // The count arrived for a page that was given its largest length: the page is cut to the matching rows
  // (not while rows were put in or taken out: positions and rows no longer line up simply).
  const { page } = state;
  useEffect(() => {
    if (!provisional.current || count.matched === null) return;
    provisional.current = false;
    const { offset: from, pageSize: size } = latest.current.state;
    const rows = pageRowCount(from, size, count.matched);
    if (rows >= page.rows || rowShifts(editsRef.current).length > 0) return;
    page.data.resize(rows);
    editsRef.current.rows.resize(rows);
    dispatch({ type: 'shortened', rows });
    grid.current?.render();
  }, [count.matched, page, editsRef, grid]);

  /** The column list's answer: the total here, the rest for the view. */
  const applyInfo = useCallback((info: SheetInfoResult) => {
    dispatch({ type: 'total', total: info.total });
    latest.current.options.onInfo(info);
  }, []);

  // The column refresh; repeats every second while the sheet loads. A newer chain (the entry was replaced)
  // ends the older one. Resolves with whether the answer was taken (false: it failed, or came too late).
  const refreshChain = useRef(0);
  const refreshColumnList = useCallback(
    (chain: number): Promise<boolean> => {
      function ask(): Promise<boolean> {
        return invoke('invoke_info', { table }).then(
          (info) => {
            if (!alive.current || chain !== refreshChain.current) return false;
            applyInfo(info);
            if (latest.current.options.entry.status === 'loading') {
              later(() => chain === refreshChain.current && void ask(), COLUMN_REFRESH_INTERVAL_MS);
            }
            return true;
          },
          // Nothing changes and the repetition stops.
          () => false,
        );
      }
      return ask();
    },
    [table, alive, applyInfo, later],
  );

  // Shown, or the entry replaced by a new record (its loading finished or failed). A view shown with the
  // sheet's columns from before loads its page at once.
  const shownWithCache = useRef(options.columns().length > 0);
  useEffect(() => {
    const chain = ++refreshChain.current;
    // A newer chain reports for its own entry.
    const firstPageDone = () => {
      if (alive.current && chain === refreshChain.current) dispatch({ type: 'firstPageDone', entry });
    };
    void refreshColumnList(chain).then((taken) => {
      if (taken) later(() => void load(true).finally(firstPageDone), FIRST_PAGE_DELAY_MS);
      else firstPageDone();
    });
    if (shownWithCache.current) {
      shownWithCache.current = false;
      void load(true);
    }
  }, [entry, alive, refreshColumnList, load, later]);

  // Paging, page size and reloads; the first run is the view being shown, handled above.
  const { offset, pageSize, refreshStamp } = state;
  const firstPagingRun = useRef(true);
  useEffect(() => {
    if (firstPagingRun.current) {
      firstPagingRun.current = false;
      return;
    }
    void load();
  }, [offset, pageSize, refreshStamp, load]);

  useEffect(() => listen('emit-first', () => void load(true)), [load]);

  /** Runs `work` with the overlay up, as a page load would. */
  const busyWhile = useCallback(
    async <T>(work: () => Promise<T>): Promise<T> => {
      dispatch({ type: 'started' });
      try {
        return await work();
      } finally {
        if (alive.current) dispatch({ type: 'ended' });
      }
    },
    [alive],
  );

  const act = useCallback((action: PageLoadAction) => dispatch(action), []);
  const moveTo = useCallback((to: number) => act({ type: 'move', offset: to }), [act]);
  const choosePageSize = useCallback((size: number) => act({ type: 'pageSize', pageSize: size }), [act]);
  const reload = useCallback(() => act({ type: 'reload' }), [act]);

  return {
    offset,
    pageSize,
    total: state.total,
    page,
    reloadFailure: state.reloadFailure,
    /** a page load is still to come or on its way */
    loading: pageLoading(state, entry),
    /** a page load (or a header change) is on its way: the overlay is up */
    busy: state.running > 0,
    load,
    moveTo,
    choosePageSize,
    reload,
    busyWhile,
    applyInfo,
  };
}
