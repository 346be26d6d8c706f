import { describe, expect, it } from 'vitest';
import { col } from './columnStateFixture';
import { headerRowStatements, headerTexts, letterNames, namedByHeader, namedWithoutHeader } from './headerRow';

describe('headerRowStatements', () => {
  it('marks the chosen row after turning any earlier header row back into a data row', () => {
    expect(headerRowStatements('T"1', 7)).toEqual([
      `UPDATE "T""1" SET deleted_at = NULL WHERE deleted_at = 'header'`,
      `UPDATE "T""1" SET deleted_at = 'header' WHERE id = 7 AND deleted_at IS NULL`,
    ]);
    expect(headerRowStatements('T1', null)).toEqual([`UPDATE "T1" SET deleted_at = NULL WHERE deleted_at = 'header'`]);
  });
});

describe('names and the header row', () => {
  const letters = letterNames(['col_1', 'col_1_real', 'col_2', 'col_3']);
  const header = headerTexts(['col_1', 'col_2', 'col_3'], ['商品', '', '数量'])!;

  it('reads the header texts by origin, and nothing without a header', () => {
    expect([...header]).toEqual([['col_1', '商品'], ['col_2', ''], ['col_3', '数量']]);
    expect(headerTexts(['col_1'], undefined)).toBeNull();
    expect([...letters]).toEqual([['col_1', 'A'], ['col_2', 'B'], ['col_3', 'C']]);
  });

  it('names the columns after the header; an empty header text leaves the name', () => {
    const list = [col('col_1', { name: 'A' }), col('col_2', { name: 'B' }), col('col_3', { name: 'C', shown: false })];
    expect(namedByHeader(list, header).map((c) => [c.name, c.shown])).toEqual([
      ['商品', true],
      ['B', true],
      ['数量', false],
    ]);
  });

  it('gives the letters back only to columns still named after the header', () => {
    const list = [col('col_1', { name: '商品' }), col('col_2', { name: 'B' }), col('col_3', { name: '個数' })];
    expect(namedWithoutHeader(list, header, letters).map((c) => c.name)).toEqual(['A', 'B', '個数']);
  });
});
