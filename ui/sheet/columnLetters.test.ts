import { describe, expect, it } from 'vitest';
import { columnLetters } from './columnLetters';

describe('columnLetters', () => {
  it.each([
    [0, 'A'],
    [25, 'Z'],
    [26, 'AA'],
    [27, 'AB'],
    [51, 'AZ'],
    [52, 'BA'],
    [701, 'ZZ'],
    [702, 'AAA'],
    [18277, 'ZZZ'],
  ])('%i -> %s', (position, letters) => {
    expect(columnLetters(position)).toBe(letters);
  });
});
