import { describe, expect, it } from 'vitest';
import { pastedBlock, pastedCells } from './pastedBlock';

describe('pastedBlock', () => {
  it.each([
    ['lines at LF and CR LF, cells at tabs', 'a\tb\r\nc\td\n', [['a', 'b'], ['c', 'd']]],
    ['no line break at the end', 'a\tb\nc', [['a', 'b'], ['c']]],
    ['empty cells and an empty line inside', 'a\t\tb\n\nc\t', [['a', '', 'b'], [''], ['c', '']]],
    ['quoted cells hold tabs, line breaks and doubled quotes', '"x\ty"\t"two\nlines"\n"say ""hi"""', [['x\ty', 'two\nlines'], ['say "hi"']]],
    ['a quote inside a plain cell is kept', "it's\t5\"\t\"open", [["it's", '5"', '"open']]],
    ['a quote closed before more text is plain text', '"x"y\tz', [['"x"y', 'z']]],
    ['a lone CR stays in its cell', 'a\rb\tc', [['a\rb', 'c']]],
    ['empty lines keep their rows, the last line break closes the last', '"x\ty"\n\n\nz\n', [['x\ty'], [''], [''], ['z']]],
    ['nothing', '', []],
  ])('%s', (_name, text, expected) => {
    expect(pastedBlock(text)).toEqual(expected);
  });
});

describe('pastedCells', () => {
  it('places the block from its top-left cell, empty cells included', () => {
    expect(pastedCells('a\t\tb\n\nc', { row: 2, col: 1 })).toEqual([
      { row: 2, col: 1, value: 'a' },
      { row: 2, col: 2, value: '' },
      { row: 2, col: 3, value: 'b' },
      { row: 3, col: 1, value: '' },
      { row: 4, col: 1, value: 'c' },
    ]);
  });
});
