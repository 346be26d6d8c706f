import { describe, expect, it } from 'vitest';
import type { CountArgs, SelectArgs } from '../transport';
import { MatchedCountStore } from './matchedCount';

// A core whose count ids are handed out when the test says so.
function fakeCore() {
  const started: Array<{ args: CountArgs; answer: (id: number) => void; fail: (e: string) => void }> = [];
  const cancelled: number[] = [];
  const store = new MatchedCountStore({
    start: (args) => new Promise((answer, fail) => started.push({ args, answer, fail })),
    cancel: (id) => cancelled.push(id),
  });
  return { store, started, cancelled };
}

const page = (search: string): SelectArgs => ({
  table: 'Tsheet',
  columns: ['col_1', 'col_2'],
  offset: 1000,
  limit: 1000,
  order: { col_1: 'asc' },
  filters: [],
  search,
});
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the matched-rows count', () => {
  it('shows what the page told, and nothing when nothing narrows the rows', () => {
    const { store, started } = fakeCore();
    store.pageAnswered(page('x'), 42);
    expect(store.getState()).toEqual({ matched: 42, counting: null, error: null });
    store.pageAnswered(null, 7);
    expect(store.getState()).toEqual({ matched: null, counting: null, error: null });
    expect(started).toHaveLength(0);
  });

  it('counts after the page, growing with the reports of its own count only, then final', async () => {
    const { store, started } = fakeCore();
    store.pageAnswered(page('東京'), null);
    // Asked without the page's place and order.
    expect(started[0].args).toEqual({ table: 'Tsheet', columns: ['col_1', 'col_2'], filters: [], search: '東京' });
    expect(store.getState().counting).toBe(0);
    started[0].answer(5);
    await settle();
    store.report({ count: 4, table: 'Tsheet', matched: 999, done: false });
    store.report({ count: 5, table: 'Tsheet', matched: 1200, done: false });
    expect(store.getState()).toEqual({ matched: null, counting: 1200, error: null });
    store.report({ count: 5, table: 'Tsheet', matched: 3456, done: true });
    expect(store.getState()).toEqual({ matched: 3456, counting: null, error: null });
  });

  it('takes a report that came before the count answered its id', async () => {
    const { store, started } = fakeCore();
    store.pageAnswered(page('abc'), null);
    store.report({ count: 9, table: 'Tsheet', matched: 77, done: true });
    started[0].answer(9);
    await settle();
    expect(store.getState()).toEqual({ matched: 77, counting: null, error: null });
  });

  it('stops the running count when another page is asked for, and ignores its later reports', async () => {
    const { store, started, cancelled } = fakeCore();
    store.pageAnswered(page('abc'), null);
    started[0].answer(1);
    await settle();
    store.report({ count: 1, table: 'Tsheet', matched: 10, done: false });
    store.pageRequested();
    expect(cancelled).toEqual([1]);
    expect(store.getState().counting).toBeNull();
    store.report({ count: 1, table: 'Tsheet', matched: 20, done: true });
    expect(store.getState().matched).toBeNull();
    // The next page starts its own count.
    store.pageAnswered(page('abd'), null);
    started[1].answer(2);
    await settle();
    store.report({ count: 2, table: 'Tsheet', matched: 3, done: true });
    expect(store.getState().matched).toBe(3);
  });

  it('stops a count given up before its id arrived, once the id arrives', async () => {
    const { store, started, cancelled } = fakeCore();
    store.pageAnswered(page('abc'), null);
    store.pageRequested();
    store.pageAnswered(page('abcd'), 12);
    started[0].answer(3);
    await settle();
    expect(cancelled).toEqual([3]);
    store.report({ count: 3, table: 'Tsheet', matched: 50, done: true });
    expect(store.getState()).toEqual({ matched: 12, counting: null, error: null });
  });

  it('says when a count fails, to start or on the way', async () => {
    const { store, started } = fakeCore();
    store.pageAnswered(page('abc'), null);
    started[0].fail('no such table: Tsheet');
    await settle();
    expect(store.getState()).toEqual({ matched: null, counting: null, error: 'no such table: Tsheet' });
    store.pageAnswered(page('abc'), null);
    started[1].answer(8);
    await settle();
    store.report({ count: 8, table: 'Tsheet', matched: 4, done: true, error: 'interrupted' });
    expect(store.getState()).toEqual({ matched: null, counting: null, error: 'interrupted' });
  });

  it('tells its subscribers of every change', async () => {
    const { store, started } = fakeCore();
    const seen: Array<number | null> = [];
    store.subscribe(() => seen.push(store.getState().matched ?? store.getState().counting));
    store.pageAnswered(page('abc'), null);
    started[0].answer(1);
    await settle();
    store.report({ count: 1, table: 'Tsheet', matched: 5, done: false });
    store.report({ count: 1, table: 'Tsheet', matched: 9, done: true });
    expect(seen).toEqual([0, 5, 9]);
  });
});
