import { describe, expect, it } from 'vitest';
import sharedCases from '../../tests/unit/query/selection_stats_cases.json';
import { cellSums, selectionStats, statsOfSums } from './selectionStats';

describe('selectionStats', () => {
  it.each([
    ['numbers and a text: the text counts but adds nothing', ['10', '20', 'abc'], { count: 3, average: '10', sum: '30' }],
    ['a fraction: two decimals', ['1.5', '2'], { count: 2, average: '1.75', sum: '3.50' }],
    ['a whole sum in the locale grouping, the average with two decimals and no grouping', ['1000000', '234567'], { count: 2, average: '617283.50', sum: '1,234,567' }],
    ['empty cells are 0', ['', '', ''], { count: 3, average: '0', sum: '0' }],
    ['only texts: no average and no sum', ['a', 'b'], { count: 2 }],
    ['hexadecimal and blanks around a number', ['0x10', ' 5 '], { count: 2, average: '10.50', sum: '21' }],
    ['a third: two decimals', ['1', '0', '0'], { count: 3, average: '0.33', sum: '1' }],
    ['octal, binary, exponent, sign, Infinity and line breaks', ['0o10', '0b11', '1e2', '-4', '\n7\r\n'], { count: 5, average: '22.80', sum: '114' }],
    ['not numbers: grouping, currency, full-width digits, units, signed hexadecimal', ['1,000', '¥5', '１２', '5kg', '-0x10'], { count: 5 }],
    ['Infinity', ['Infinity', '1'], { count: 2, average: 'Infinity', sum: 'Infinity' }],
    ['nothing selected', [], { count: 0 }],
  ])('%s', (_name, values, expected) => {
    expect(selectionStats(values)).toEqual(expected);
  });
});

// The core works out the same sums over rows the view has not loaded (a whole column of a large page); both
// are checked against these cases, and the texts the status bar makes from the core's answer are the ones it
// makes from the cells themselves.
describe('the cases shared with the core', () => {
  it.each(sharedCases as Array<[string[], number, number | string]>)('%j', (cells, numbers, sum) => {
    const local = cellSums(cells);
    expect(local.cells).toBe(cells.length);
    expect(local.numbers).toBe(numbers);
    expect(Object.is(local.sum, Number(sum)) || local.sum === Number(sum)).toBe(true);
    expect(statsOfSums({ cells: cells.length, numbers, sum: Number(sum) })).toEqual(selectionStats(cells));
  });
});
