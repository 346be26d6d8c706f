import { describe, expect, it } from 'vitest';
import { col } from './columnStateFixture';
import { buildFilters, isNarrowed, selectArgs, sqlString } from './pageQuery';


describe('sqlString', () => {
  it.each([
    ['abc', "'abc'"],
    ["it's", "'it''s'"],
    ["''", "''''''"],
    ['', "''"],
  ])('%s -> %s', (text, literal) => expect(sqlString(text)).toBe(literal));
});

describe('buildFilters', () => {
  it.each([
    [{ operator: '=', value: "it's" }, { column: 'col_1', operator: '=', value: "'it''s'" }],
    [{ operator: '<>', value: '' }, { column: 'col_1', operator: '<>', value: "''" }],
    [{ operator: 'LIKE', value: '50%' }, { column: 'col_1', operator: 'LIKE', value: "'%50%%'" }],
    [{ operator: '>', value: '100' }, { column: 'col_1_real', operator: '>', value: "'100'" }],
    [{ operator: '<', value: '9', compareType: 'real' }, { column: 'col_1_real', operator: '<', value: "'9'" }],
    [{ operator: '>', value: '9', compareType: 'string' }, { column: 'col_1', operator: '>', value: "'9'" }],
  ] as const)('%j', (condition, filter) => {
    expect(buildFilters([col('col_1', { filters: [condition] })])).toEqual([filter]);
  });
});

describe('selectArgs', () => {
  it('asks for the shown columns in list order; hidden columns still filter but do not sort', () => {
    const columns = [
      col('col_3', { sorting: { sortOrder: 'desc', sortType: 'real' } }),
      col('col_1', { shown: false, sorting: { sortOrder: 'asc', sortType: 'string' }, filters: [{ operator: '=', value: 'x' }] }),
      col('col_2', { filters: [{ operator: 'LIKE', value: 'y' }] }),
    ];
    expect(selectArgs('Tabc', columns, 1500, 1000)).toEqual({
      table: 'Tabc',
      columns: ['col_3', 'col_2'],
      offset: 1500,
      limit: 1000,
      order: { col_3_real: 'desc' },
      filters: [
        { column: 'col_1', operator: '=', value: "'x'" },
        { column: 'col_2', operator: 'LIKE', value: "'%y%'" },
      ],
    });
  });

  it('sorts by the date column for a date sort, and sends an empty map when nothing is sorted', () => {
    expect(selectArgs('T', [col('col_1', { sorting: { sortOrder: 'asc', sortType: 'date' } })], 0, 0).order).toEqual({
      col_1_date: 'asc',
    });
    expect(selectArgs('T', [col('col_1')], 0, 0).order).toEqual({});
  });
});

describe('search', () => {
  it('is sent only when there is one', () => {
    expect('search' in selectArgs('T', [col('col_1')], 0, 100)).toBe(false);
    expect('search' in selectArgs('T', [col('col_1')], 0, 100, '')).toBe(false);
    expect(selectArgs('T', [col('col_1')], 0, 100, "50%_it's").search).toBe("50%_it's");
  });

  it.each([
    [[col('col_1')], '', false],
    [[col('col_1', { filters: [] })], '', false],
    [[col('col_1')], 'x', true],
    [[col('col_1', { shown: false, filters: [{ operator: '=', value: '' }] })], '', true],
  ])('narrowed: %#', (columns, search, narrowed) => expect(isNarrowed(columns, search)).toBe(narrowed));
});
