import { describe, expect, it } from 'vitest';
import type { FileEntry } from '../../workspace/fileList';
import { PageRows } from '../../grid/pageRows';
import {
  arrivingRowCount,
  fallbackOffset,
  initialPageLoads,
  pageLoading,
  pageLoadsReducer,
  type FirstBlock,
  type PageLoadAction,
} from './pageLoads';

const run = (actions: PageLoadAction[], start = { offset: 3000, pageSize: 1000 }) =>
  actions.reduce(pageLoadsReducer, initialPageLoads(start));

describe('the page asked for and the loads on their way', () => {
  const entry: FileEntry = { table: 'T', name: 'a.csv', path: '/a.csv', status: 'loaded' };
  const page = (key: number, rows: number) => ({ key, data: PageRows.empty<string[]>(rows), rows, offset: 0, scroll: null });

  it('is loading until the first page came for this very entry and no load is on its way', () => {
    expect(pageLoading(run([]), entry)).toBe(true);
    const shown = run([{ type: 'firstPageDone', entry }]);
    expect(pageLoading(shown, entry)).toBe(false);
    // A replaced entry (its loading ended) waits for its own first page.
    expect(pageLoading(shown, { ...entry })).toBe(true);
    const twoOut = run([{ type: 'firstPageDone', entry }, { type: 'started' }, { type: 'started' }, { type: 'ended' }]);
    expect(pageLoading(twoOut, entry)).toBe(true);
    expect(pageLoading(pageLoadsReducer(twoOut, { type: 'ended' }), entry)).toBe(false);
  });

  it('another page size starts from the first row; every reload is a new request, the same offset is none', () => {
    expect(run([{ type: 'pageSize', pageSize: 0 }])).toMatchObject({ offset: 0, pageSize: 0 });
    const once = run([{ type: 'reload' }]);
    expect(run([{ type: 'reload' }, { type: 'reload' }]).refreshStamp).not.toBe(once.refreshStamp);
    const state = run([]);
    expect(pageLoadsReducer(state, { type: 'move', offset: 3000 })).toBe(state);
  });

  it('a page counted after it is only ever cut, and a page that arrives clears the reload failure', () => {
    const arrived = run([{ type: 'reloadFailed', message: 'gone' }, { type: 'arrived', page: page(1, 1000) }]);
    expect(arrived.reloadFailure).toBeNull();
    expect(pageLoadsReducer(arrived, { type: 'shortened', rows: 1200 })).toBe(arrived);
    expect(pageLoadsReducer(arrived, { type: 'shortened', rows: 400 }).page).toMatchObject({ key: 1, rows: 400 });
  });
});

describe('a page as its first block tells it', () => {
  const block = (length: number, matched: number | null | undefined, total = 10_000): FirstBlock => ({ length, matched, total });
  it.each([
    // offset, page size, limit, first block -> rows, still to be counted
    ['the total, nothing narrowing', 2000, 1000, 1000, block(1000, undefined), 1000, false],
    ['the last page of the total', 9500, 1000, 1000, block(500, undefined), 500, false],
    ['the matching rows, counted with the page', 0, 0, 2000, block(2000, 4321), 4321, false],
    ['a short first block is the whole page', 0, 0, 2000, block(37, null), 37, false],
    ['a full first block: the largest the page can be', 0, 0, 2000, block(2000, null), 10_000, true],
    ['a full first block of a page of 50,000', 0, 50_000, 2000, block(2000, null, 1_000_000), 50_000, true],
  ])('%s', (_what, offset, size, limit, first, rows, provisional) => {
    expect(arrivingRowCount(offset, size, limit, first)).toEqual({ rows, provisional });
  });

  it.each([
    // narrowed, offset, page size, first block -> offset instead
    [true, 5000, 1000, block(0, 1234), 234],
    [true, 5000, 1000, block(0, 0), null],
    [true, 5000, 1000, block(3, 5003), null],
    [true, 0, 1000, block(0, 10), null],
    [true, 5000, 0, block(0, 10), null],
    [false, 5000, 1000, block(0, undefined), null],
    [true, 5000, 1000, block(0, null), null],
  ])('narrowed %s at %i (%i a page): %j falls back to %s', (narrowed, offset, size, first, expected) => {
    expect(fallbackOffset(narrowed, offset, size, first)).toBe(expected);
  });
});
