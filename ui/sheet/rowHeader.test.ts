import { describe, expect, it } from 'vitest';
import { rowHeaderText } from './rowHeader';

describe('rowHeaderText', () => {
  const ordinals = [1, 1234, 0, -4.5, 1000.5, Number.NaN];
  it.each([
    [0, '1'],
    [1, '1,234'],
    [2, '[new]'], // 0
    [3, '[new]'], // a row inserted in the view
    [4, '1,000.5'],
    [5, '[new]'],
    [6, '[new]'], // past the list: appended by the grid
  ])('row %i -> %s', (row, text) => expect(rowHeaderText(ordinals, row)).toBe(text));
});
