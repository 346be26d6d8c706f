import { describe, expect, it } from 'vitest';
import { placeForArrivingPage, type PageKey, type PagePlace } from './pagePlace';

const page = (offset: number, pageSize = 1000): PageKey => ({ offset, pageSize });
const current: PagePlace = { scroll: { top: 5000, left: 300 }, selection: [{ row1: 200, col1: 1, row2: 202, col2: 3 }] };
const left = { ...page(2000), scroll: { top: 900, left: 40 }, selection: [{ row1: 36, col1: 0, row2: 36, col2: 0 }] };
const top = (sideways: number): PagePlace => ({ scroll: { top: 0, left: sideways }, selection: [] });

describe('placeForArrivingPage', () => {
  it.each([
    ['a reload of the page on screen keeps scroll and selection', page(1000), page(1000), null, current],
    ['the next page starts at its first row, same columns in sight', page(2000), page(1000), null, top(300)],
    ['a new page size is another page', page(0, 500), page(0), null, top(300)],
    ['the first page of a fresh view starts at the top', page(0), null, null, top(0)],
    ['coming back: the page left, where it was left', page(2000), null, left, { scroll: left.scroll, selection: left.selection }],
    ['coming back to another page than the one left', page(0), null, left, top(0)],
    ['the place left wins over the empty grid of a new view', page(2000), page(2000), left, { scroll: left.scroll, selection: left.selection }],
  ])('%s', (_name, arriving, onScreen, leftPlace, expected) => {
    expect(placeForArrivingPage(arriving, onScreen, current, leftPlace)).toEqual(expected);
  });
});
