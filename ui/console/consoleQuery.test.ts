import { describe, expect, it } from 'vitest';
import { consoleArgs, isBlankQuery, isCut, readAnswer, RESULT_ROW_LIMIT } from './consoleQuery';

describe('console runs', () => {
  it.each([
    ['', true],
    ['  \n\t \r\n', true],
    ['\u3000', true],
    [' SELECT 1 ', false],
    ['-- a comment only', false],
  ])('%j is blank: %s', (text, blank) => {
    expect(isBlankQuery(text)).toBe(blank);
  });

  it('sends the text unchanged, asking for the column names and a bounded answer', () => {
    expect(consoleArgs(' SELECT 1;\n')).toEqual({ query: ' SELECT 1;\n', columns: true, limit: RESULT_ROW_LIMIT });
  });

  it.each([
    ['a bounded answer', { rows: [['a', 'b'], ['1', '2']], total: 1 }, { columns: ['a', 'b'], rows: [['1', '2']], total: 1 }, false],
    ['only the first rows of a larger result', { rows: [['n'], ['1']], total: 250000 }, { columns: ['n'], rows: [['1']], total: 250000 }, true],
    ['a changing statement: no names, no rows', { rows: [[]], total: 0 }, { columns: [], rows: [], total: 0 }, false],
    ['a plain list, names first', [['x'], ['1'], ['2']], { columns: ['x'], rows: [['1'], ['2']], total: 2 }, false],
    ['an empty plain list', [], { columns: [], rows: [], total: 0 }, false],
  ])('reads %s', (_name, answer, expected, cut) => {
    const result = readAnswer(answer);
    expect(result).toEqual(expected);
    expect(isCut(result)).toBe(cut);
  });
});
