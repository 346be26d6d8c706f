import { describe, expect, it } from 'vitest';
import { shortenName } from './shortenName';

describe('shortenName', () => {
  it.each([
    ['short.csv', 'short.csv'],
    ['exactly16chars.c', 'exactly16chars.c'], // 16: whole
    ['exactly17chars.cs', 'exactly17c....cs'],
    ['abcdefghijklmnopqrst', 'abcdefghijklm...'], // no dot, 20 characters
    ['name.a-very-long-extension', '....a-very-long-extension'], // extension of 13+ characters
    ['x.abcdefghijkl', 'x.abcdefghijkl'], // 14: whole
    ['ab.cdefghijklmnop', '....cdefghijklmnop'], // extension of exactly 14 characters
    ['データファイル_2024年度_売上集計表.csv', 'データファイル_2....csv'],
  ])('%s -> %s', (name, shown) => {
    expect(shortenName(name)).toBe(shown);
  });

  it('a 23-character name ending in .csv keeps 9 characters of its stem and has exactly 16', () => {
    const shown = shortenName('abcdefghijklmnopqrs.csv');
    expect(shown).toBe('abcdefghi....csv');
    expect(shown).toHaveLength(16);
  });
});
