import { describe, expect, it } from 'vitest';
import { col } from './columnStateFixture';
import { columnsProblem, namesFromFirstRow, shownCountText, tableNameProblem } from './tableSettings';

const five = ['col_1', 'col_2', 'col_3', 'col_4', 'col_5'].map((o) => col(o, { name: o.replace('col_', 'N') }));

describe('shownCountText', () => {
  it('counts the shown columns of all', () => {
    expect(shownCountText(five)).toBe('5 / 5 列表示中');
    expect(shownCountText(five.map((c, i) => (i === 1 || i === 3 ? { ...c, enable: false } : c)))).toBe('3 / 5 列表示中');
  });
});

describe('namesFromFirstRow', () => {
  it('gives each grid column’s value to the entry with its origin; hidden columns keep their names', () => {
    const working = five.map((c) => (c.origin === 'col_2' || c.origin === 'col_4' ? { ...c, enable: false } : c));
    const next = namesFromFirstRow(working, ['col_1', 'col_3', 'col_5'], ['商品', '価格', '数量']);
    expect(next?.map((c) => [c.origin, c.name, c.enable])).toEqual([
      ['col_1', '商品', true],
      ['col_2', 'N2', false],
      ['col_3', '価格', true],
      ['col_4', 'N4', false],
      ['col_5', '数量', true],
    ]);
  });

  it('follows the grid’s order, not the list’s, and keeps every entry', () => {
    const next = namesFromFirstRow(five, ['col_3', 'col_1'], ['c', 'a']);
    expect(next?.map((c) => c.name)).toEqual(['a', 'N2', 'c', 'N4', 'N5']);
  });

  it('names a column the user just unticked in the dialog: it stood in the grid under that value', () => {
    const working = five.map((c) => (c.origin === 'col_1' ? { ...c, enable: false } : c));
    expect(namesFromFirstRow(working, ['col_1'], ['x'])?.[0]).toMatchObject({ name: 'x', enable: false });
  });

  it.each([
    ['no grid row', null],
    ['an empty row', []],
    ['more values than known grid columns', ['a', 'b', 'c']],
  ])('does nothing with %s', (_what, row) => {
    expect(namesFromFirstRow(five, ['col_1', 'col_2'], row)).toBeNull();
  });
});

describe('tableNameProblem', () => {
  it.each([
    ['', 'テーブル名を入力してください'],
    ['  ', 'テーブル名を入力してください'],
    ['売上', null],
    ["it's \"x\"", null],
  ])('%j', (name, problem) => expect(tableNameProblem(name)).toBe(problem));
});

describe('columnsProblem', () => {
  it('asks for at least one shown column', () => {
    expect(columnsProblem(five)).toBeNull();
    expect(columnsProblem(five.map((c, i) => ({ ...c, enable: i === 4 })))).toBeNull();
    expect(columnsProblem(five.map((c) => ({ ...c, enable: false })))).toBe('表示する列を1つ以上選んでください');
  });
});
