import { describe, expect, it } from 'vitest';
import { canCreate, newSheetName, parseCount } from './newSheet';

describe('parseCount', () => {
  it.each([
    ['5', 5],
    ['', 1],
    ['0', 1],
    ['-5', -5],
    ['+7', 7],
    ['12abc', 12],
    ['3.9', 3],
    ['abc', 1],
    ['51', 51],
  ])('"%s" -> %i', (text, n) => expect(parseCount(text)).toBe(n));
});

describe('canCreate', () => {
  it.each([
    [1, 1, true],
    [50, 10000, true],
    [51, 100, false],
    [-5, 100, false],
    [5, 10001, false],
    [5, 0, false],
  ])('%i columns, %i rows -> %s', (c, r, ok) => expect(canCreate(c, r)).toBe(ok));
});

it('names a sheet created empty after its size', () => {
  expect(newSheetName(3, 20)).toBe('新しいシート (3列×20行)');
});
