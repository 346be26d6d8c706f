import { describe, expect, it } from 'vitest';
import { col } from './columnStateFixture';
import { columnsProblem, shownCountText, tableNameProblem } from './tableSettings';

const five = ['col_1', 'col_2', 'col_3', 'col_4', 'col_5'].map((o) => col(o, { name: o.replace('col_', 'N') }));

describe('shownCountText', () => {
  it('counts the shown columns of all', () => {
    expect(shownCountText(five)).toBe('5 / 5 列表示中');
    expect(shownCountText(five.map((c, i) => (i === 1 || i === 3 ? { ...c, shown: false } : c)))).toBe('3 / 5 列表示中');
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
    expect(columnsProblem(five.map((c, i) => ({ ...c, shown: i === 4 })))).toBeNull();
    expect(columnsProblem(five.map((c) => ({ ...c, shown: false })))).toBe('表示する列を1つ以上選んでください');
  });
});
