import { describe, expect, it } from 'vitest';
import { consoleArgs, isBlankQuery, isCut, outcomeBadge, outcomeText, readAnswer, RESULT_ROW_LIMIT } from './consoleQuery';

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

  it('sends the text unchanged, asking for the column names, a bounded answer and what the statement did', () => {
    expect(consoleArgs(' SELECT 1;\n')).toEqual({ query: ' SELECT 1;\n', columns: true, limit: RESULT_ROW_LIMIT, outcome: true });
  });

  it.each([
    [
      'a bounded answer',
      { rows: [['a', 'b'], ['1', '2']], total: 1, kind: 'SELECT', changes: null },
      { columns: ['a', 'b'], rows: [['1', '2']], total: 1, kind: 'SELECT', changes: null },
      false,
    ],
    [
      'only the first rows of a larger result',
      { rows: [['n'], ['1']], total: 250000 },
      { columns: ['n'], rows: [['1']], total: 250000, kind: null, changes: null },
      true,
    ],
    [
      'a changing statement: no names, no rows, its count',
      { rows: [[]], total: 0, kind: 'UPDATE', changes: 228 },
      { columns: [], rows: [], total: 0, kind: 'UPDATE', changes: 228 },
      false,
    ],
    ['a plain list, names first', [['x'], ['1'], ['2']], { columns: ['x'], rows: [['1'], ['2']], total: 2, kind: null, changes: null }, false],
    ['an empty plain list', [], { columns: [], rows: [], total: 0, kind: null, changes: null }, false],
  ])('reads %s', (_name, answer, expected, cut) => {
    const result = readAnswer(answer);
    expect(result).toEqual(expected);
    expect(isCut(result)).toBe(cut);
  });

  it.each([
    ['UPDATE', 228, '228 行を更新しました', '228行変更'],
    ['INSERT', 1234, '1,234 行を挿入しました', '1,234行変更'],
    ['DELETE', 3, '3 行を削除しました', '3行変更'],
    ['REPLACE', 2, '2 行を挿入または置換しました', '2行変更'],
    ['UPDATE', 0, '0 行に影響しました', '0行変更'],
    ['CREATE TABLE', null, 'CREATE TABLE を実行しました', '完了'],
    ['BEGIN', null, 'BEGIN を実行しました', '完了'],
    ['', null, '実行する文はありませんでした', '完了'],
    [null, null, null, '完了'],
  ] as const)('says what %s (%s rows) did', (kind, changes, text, badge) => {
    expect(outcomeText({ kind, changes })).toBe(text);
    expect(outcomeBadge({ kind, changes })).toBe(badge);
  });
});
