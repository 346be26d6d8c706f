import { describe, expect, it } from 'vitest';
import {
  canGoNext,
  canGoPrevious,
  lastOffset,
  matchedText,
  nextOffset,
  pageSizeLabel,
  PAGE_SIZES,
  previousOffset,
  rangeText,
  totalText,
} from './paging';

describe('page-size choices', () => {
  it('are labelled in menu order with digit grouping, every row as 全て', () => {
    expect(PAGE_SIZES.map(pageSizeLabel)).toEqual([
      '100 件',
      '500 件',
      '1,000 件',
      '5,000 件',
      '10,000 件',
      '50,000 件',
      '全て',
    ]);
  });
});

describe('paging through 2,500 rows, 1,000 a page (the last page ends at the last row)', () => {
  it('next goes 0 -> 1,000 -> 1,500 and stops there', () => {
    const total = 2500;
    const steps = [0];
    while (canGoNext(steps[steps.length - 1], 1000, total)) steps.push(nextOffset(steps[steps.length - 1], 1000, total));
    expect(steps).toEqual([0, 1000, 1500]);
  });

  it('previous goes back 1,500 -> 500 -> 0 and stops there', () => {
    const steps = [1500];
    while (canGoPrevious(steps[steps.length - 1], 1000)) steps.push(previousOffset(steps[steps.length - 1], 1000));
    expect(steps).toEqual([1500, 500, 0]);
  });

  it.each([
    // offset, n, text
    [0, 1000, '1-1,000件'],
    [1000, 1000, '1,001-2,000件'],
    [1500, 1000, '1,501-2,500件'],
  ])('range at offset %i reads %s', (offset, n, text) => {
    expect(rangeText(offset, 1000, 2500, n)).toBe(text);
  });
});

describe('offsets at the edges', () => {
  it.each([
    // offset, pageSize, total, next, previous, last, canNext, canPrevious
    [0, 1000, 300, 0, 0, 0, false, false],
    [0, 1000, 1000, 0, 0, 0, false, false],
    [0, 100, 1001, 100, 0, 901, true, false],
    [901, 100, 1001, 901, 801, 901, false, true],
    [50, 100, 1001, 150, 0, 901, true, true],
    // every row on one page: nothing to move, the offset stays 0
    [0, 0, 200000, 0, 0, 0, false, false],
  ])('offset %i size %i of %i', (offset, size, total, next, previous, last, canNext, canPrevious) => {
    expect(nextOffset(offset, size, total)).toBe(next);
    expect(previousOffset(offset, size)).toBe(previous);
    expect(lastOffset(size, total)).toBe(last);
    expect(canGoNext(offset, size, total)).toBe(canNext);
    expect(canGoPrevious(offset, size)).toBe(canPrevious);
  });
});

describe('range text', () => {
  it.each([
    // offset, pageSize, total, n, text
    [0, 1000, 300, 300, '1-300件'], // the whole sheet fits on the page
    [0, 1000, 0, 0, '0件'], // an empty sheet
    [2000, 1000, 1500, 0, '0件'], // a filter left fewer rows than the offset
    [1000, 1000, 1000000, 1000, '1,001-2,000件'],
    [0, 1000, 2500, 3, '1-1,000件'], // a filter matched 3 rows: the page still names its span
    [0, 0, 200000, 200000, '1-200,000件'], // 全て
    [0, 0, 200000, 12, '1-12件'], // 全て with a filter
    [0, 0, 0, 0, '0件'],
  ])('offset %i size %i total %i rows %i -> %s', (offset, size, total, n, text) => {
    expect(rangeText(offset, size, total, n)).toBe(text);
  });

  it('total text', () => {
    expect(totalText(1234567)).toBe('全 1,234,567 件');
  });

  it('matched text, final or still being counted', () => {
    expect(matchedText(1234)).toBe('該当 1,234 件');
    expect(matchedText(1234, true)).toBe('該当 1,234… 件');
  });
});
