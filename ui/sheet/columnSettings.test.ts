import { describe, expect, it } from 'vitest';
import { col } from './columnStateFixture';
import { applyColumnSettings, headerMarks, settingsOf, type ColumnSettings } from './columnSettings';
import type { ColumnState } from './columnState';
import { buildFilters, buildOrder } from './pageQuery';

const sortedA = col('col_1', {
  sorting: { sortOrder: 'desc', sortType: 'string' },
  filters: [{ operator: 'LIKE', value: 'x' }],
});

describe('settingsOf', () => {
  it('starts from the column’s own sort and conditions; a fresh column has none / テキスト / no conditions', () => {
    expect(settingsOf(sortedA)).toEqual({ sortOrder: 'desc', sortType: 'string', conditions: [{ operator: 'LIKE', value: 'x' }] });
    expect(settingsOf(col('col_2'))).toEqual({ sortOrder: 'none', sortType: 'string', conditions: [] });
  });

  it('hands out copies: editing them leaves the column list as it was', () => {
    const settings = settingsOf(sortedA);
    settings.conditions[0].value = 'changed';
    expect(sortedA.filters?.[0].value).toBe('x');
  });
});

describe('applyColumnSettings', () => {
  const list: ColumnState[] = [sortedA, col('col_2'), col('col_3', { shown: false, filters: [{ operator: '=', value: 'h' }] })];
  const apply = (origin: string, settings: ColumnSettings) => applyColumnSettings(list, origin, settings);

  it.each<[string, string, ColumnSettings, Record<string, string>, string[]]>([
    [
      'B ascending by number: only B sorts, A keeps its conditions',
      'col_2',
      { sortOrder: 'asc', sortType: 'real', conditions: [] },
      { col_2_real: 'asc' },
      ['col_1 LIKE', 'col_3 ='],
    ],
    [
      '並べ替えなし removes the column’s sort',
      'col_1',
      { sortOrder: 'none', sortType: 'real', conditions: [{ operator: 'LIKE', value: 'x' }] },
      {},
      ['col_1 LIKE', 'col_3 ='],
    ],
    [
      'an empty condition list removes that column’s conditions only',
      'col_1',
      { sortOrder: 'desc', sortType: 'date', conditions: [] },
      { col_1_date: 'desc' },
      ['col_3 ='],
    ],
    [
      'conditions of a shown column add to those of a hidden one',
      'col_2',
      { sortOrder: 'none', sortType: 'string', conditions: [{ operator: '>', value: '100', compareType: 'string' }] },
      {},
      ['col_1 LIKE', 'col_2 >', 'col_3 ='],
    ],
  ])('%s', (_what, origin, settings, order, filters) => {
    const next = apply(origin, settings);
    expect(buildOrder(next)).toEqual(order);
    expect(buildFilters(next).map((f) => f.column.replace(/_real$/, '') + ' ' + f.operator)).toEqual(filters);
    expect(next.map((c) => c.origin)).toEqual(['col_1', 'col_2', 'col_3']);
  });

  it('keeps a compare type only with > and <', () => {
    const next = apply('col_2', {
      sortOrder: 'none',
      sortType: 'string',
      conditions: [
        { operator: '=', value: 'a', compareType: 'string' },
        { operator: '<', value: '5', compareType: 'string' },
      ],
    });
    expect(next[1].filters).toEqual([
      { operator: '=', value: 'a' },
      { operator: '<', value: '5', compareType: 'string' },
    ]);
  });
});

describe('headerMarks', () => {
  it.each([
    [sortedA, { sort: 'desc', conditions: 1 }],
    [col('col_2'), { sort: null, conditions: 0 }],
    [undefined, { sort: null, conditions: 0 }],
  ])('%#', (column, marks) => expect(headerMarks(column)).toEqual(marks));
});
