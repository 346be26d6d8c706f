import { describe, expect, it } from 'vitest';
import { failureText, faultPlace, placeText, positionOfByte } from './consoleFailure';

describe('failed runs', () => {
  it.each([
    ['near "SELEC": syntax error', 'SQL の実行に失敗しました (near "SELEC": syntax error)'],
    ['no such table: nope', 'SQL の実行に失敗しました (no such table: nope)'],
    ['Multiple statements provided', '一度に実行できる SQL 文は 1 つだけです (Multiple statements provided)'],
  ])('%s reads in Japanese with the message in parentheses', (message, text) => {
    expect(failureText(message)).toBe(text);
  });

  it.each([
    ['ASCII', 'SELECT 1', 3, 3],
    ['a three-byte character counts as one position', '名前 x', 6, 2],
    ['a four-byte character counts as two positions', '𠮷 x', 4, 2],
    ['past the end', 'ab', 10, 2],
  ])('byte offsets become text positions: %s', (_name, text, bytes, position) => {
    expect(positionOfByte(text, bytes)).toBe(position);
  });

  it.each([
    // The core's offset, the token at it marked.
    ['an offset at a word', 'SELEC 1', 'near "SELEC": syntax error', 0, { from: 0, to: 5, line: 1, column: 1 }],
    ['an offset on a later line', 'SELECT *\n  FROM nope', 'no such table: nope', 16, { from: 16, to: 20, line: 2, column: 8 }],
    ['an offset after Japanese text', "SELECT '名前' FRM", 'near "FRM": syntax error', 16, { from: 12, to: 15, line: 1, column: 13 }],
    ['an offset at punctuation', 'SELECT 1,, 2', 'near ",": syntax error', 9, { from: 9, to: 10, line: 1, column: 10 }],
    ['an offset at a quoted name', 'SELECT "a b" FROM t', 'no such column: a b', 7, { from: 7, to: 12, line: 1, column: 8 }],
    ['an unfinished statement: the last character', 'SELECT (1', 'incomplete input', 9, { from: 8, to: 9, line: 1, column: 9 }],
    // No offset: a token the message names, when it occurs once.
    ['a named token without offset', 'SELECT 1\nFRM t', 'near "FRM": syntax error', null, { from: 9, to: 12, line: 2, column: 1 }],
    ['a named token twice: no place', 'FRM FRM', 'near "FRM": syntax error', null, null],
    ['nothing to place', 'SELECT abs(-9223372036854775808)', 'integer overflow', null, null],
  ])('places the fault: %s', (_name, query, message, offset, place) => {
    expect(faultPlace(query, message, offset)).toEqual(place);
  });

  it('says the place by line and column', () => {
    expect(placeText({ from: 9, to: 12, line: 2, column: 1 })).toBe('2 行目 1 列目');
  });
});
