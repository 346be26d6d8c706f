import { describe, expect, it } from 'vitest';
import { COLUMN_LIMITS, countToCreate, newSheetName, readCount, RECORD_LIMITS, withinLimits } from './newSheet';

describe('reading a count field', () => {
  it.each([
    // text, read, columns created, within 1..50
    ['5', 5, 5, true],
    ['', null, null, false],
    ['-', null, null, false],
    ['0', 0, 1, false],
    ['-5', -5, 1, false],
    ['+7', 7, 7, true],
    ['12abc', 12, 12, true],
    ['3.9', 3, 3, true],
    ['abc', null, null, false],
    ['51', 51, 50, false],
    ['13', 13, 13, true],
  ])('"%s" reads %s, creates %s, within limits: %s', (text, read, created, within) => {
    expect(readCount(text)).toBe(read);
    expect(countToCreate(text, COLUMN_LIMITS)).toBe(created);
    expect(withinLimits(text, COLUMN_LIMITS)).toBe(within);
  });

  it('rows are brought within 1..10,000', () => {
    expect(countToCreate('20000', RECORD_LIMITS)).toBe(10000);
    expect(countToCreate('10000', RECORD_LIMITS)).toBe(10000);
  });
});

it('names a sheet created empty after its size', () => {
  expect(newSheetName(3, 20)).toBe('新しいシート (3列×20行)');
});
