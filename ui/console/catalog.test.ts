import { describe, expect, it } from 'vitest';
import type { DirectorySheet } from '../workspace/sheetDirectory';
import { buildCatalog, completionNamespace, readSchema, sqlName } from './catalog';

// Two sheet tables (one with a number and a date column for col_1) and a table the user made with SQL.
const schema = readSchema([
  ['Tpeople01', 'id'],
  ['Tpeople01', 'ordinal'],
  ['Tpeople01', 'deleted_at'],
  ['Tpeople01', 'col_1'],
  ['Tpeople01', 'col_1_real'],
  ['Tpeople01', 'col_1_date'],
  ['Tpeople01', 'col_2'],
  ['Tcities01', 'id'],
  ['Tcities01', 'ordinal'],
  ['Tcities01', 'deleted_at'],
  ['Tcities01', 'col_1'],
  ['mine', 'id'],
  ['mine', 'name'],
]);

const people: DirectorySheet = {
  table: 'Tpeople01',
  name: 'people.csv',
  columns: [
    { origin: 'col_2', name: '名前', hidden: true },
    { origin: 'col_1', name: '番号', hidden: false },
  ],
};
const cities: DirectorySheet = { table: 'Tcities01', name: 'cities.csv', columns: null };

describe('the console catalog', () => {
  it('lists the open sheets in tab order with their names, then the other tables by name', () => {
    const catalog = buildCatalog(schema, [cities, people, { table: 'Tgone0001', name: 'closed.csv', columns: null }]);
    expect(catalog).toEqual([
      // No view showed it yet: its columns' names are their letters.
      { table: 'Tcities01', sheet: 'cities.csv', columns: [{ name: 'col_1', label: 'A', hidden: false, number: null, date: null }] },
      {
        table: 'Tpeople01',
        sheet: 'people.csv',
        columns: [
          { name: 'col_1', label: '番号', hidden: false, number: 'col_1_real', date: 'col_1_date' },
          { name: 'col_2', label: '名前', hidden: true, number: null, date: null },
        ],
      },
      {
        table: 'mine',
        sheet: null,
        columns: [
          { name: 'id', label: null, hidden: false, number: null, date: null },
          { name: 'name', label: null, hidden: false, number: null, date: null },
        ],
      },
    ]);
  });

  it('without names from a main window lists every table by its table name', () => {
    const catalog = buildCatalog(schema, []);
    expect(catalog.map((t) => [t.table, t.sheet])).toEqual([
      ['Tcities01', null],
      ['Tpeople01', null],
      ['mine', null],
    ]);
    expect(catalog[1].columns.map((c) => [c.name, c.label])).toEqual([
      ['col_1', null],
      ['col_2', null],
    ]);
  });

  it.each([
    ['col_1', 'col_1'],
    ['Tabc12345', 'Tabc12345'],
    ['select', '"select"'],
    ['Temporary', '"Temporary"'],
    ['売上 2024', '"売上 2024"'],
    ['say "hi"', '"say ""hi"""'],
    ['1st', '"1st"'],
  ])('writes the name %s as %s in SQL', (name, text) => {
    expect(sqlName(name)).toBe(text);
  });

  it('completes tables with their sheet names, and columns also by display name, inserting the real name', () => {
    const namespace = completionNamespace(buildCatalog(readSchema([...schema].flatMap(([t, cs]) => cs.map((c) => [t, c]))), [people]));
    expect(namespace).toMatchObject({
      Tpeople01: {
        self: { label: 'Tpeople01', apply: 'Tpeople01', detail: 'people.csv' },
        children: [
          { label: 'col_1', apply: 'col_1', detail: '番号' },
          { label: '番号', apply: 'col_1', detail: '→ col_1' },
          { label: 'col_1_real', detail: '番号 の数値' },
          { label: 'col_1_date', detail: '番号 の日付' },
          { label: 'col_2', apply: 'col_2', detail: '名前' },
          { label: '名前', apply: 'col_2', detail: '→ col_2' },
        ],
      },
      mine: { self: { label: 'mine', detail: undefined }, children: [{ label: 'id' }, { label: 'name' }] },
    });
    // A table name with a dot is one table, not a schema and a table.
    const dotted = completionNamespace(buildCatalog(readSchema([['a.b', 'x']]), []));
    expect(Object.keys(dotted)).toEqual(['a\\.b']);
  });
});
