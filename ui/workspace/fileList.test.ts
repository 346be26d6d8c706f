import { describe, expect, it } from 'vitest';
import { activate, appendSheet, baseName, markLoaded, switchSheet, updateList, withActiveRule, type FileEntry } from './fileList';

const entry = (table: string, status: FileEntry['status'] = 'loading'): FileEntry => ({
  table,
  name: table + '.csv',
  path: '/data/' + table + '.csv',
  status,
});

describe('baseName', () => {
  it.each([
    ['C:\\data\\list.csv', 'list.csv'],
    ['/home/user/データ.csv', 'データ.csv'],
    ['C:\\mixed/dir\\file.tsv', 'file.tsv'],
    ['plain.csv', 'plain.csv'],
    ['C:\\data\\', ''],
    ['/tmp/', ''],
  ])('%s -> "%s"', (path, expected) => {
    expect(baseName(path)).toBe(expected);
  });
});

describe('active sheet', () => {
  it('the first sheet to arrive becomes active and later ones do not take over', () => {
    let sheets = appendSheet({ files: [], active: null }, entry('Tb'));
    sheets = appendSheet(sheets, entry('Ta'));
    expect(sheets.files.map((f) => f.table)).toEqual(['Tb', 'Ta']);
    expect(sheets.active).toBe('Tb');
  });

  it('falls back to the first entry when the active sheet leaves the list', () => {
    const sheets = { files: [entry('T1'), entry('T2'), entry('T3')], active: 'T2' };
    const closed = updateList(sheets, (files) => files.filter((f) => f.table !== 'T2'));
    expect(closed.active).toBe('T1');
  });

  it('is none once the list is empty, and the next sheet opened becomes active', () => {
    const empty = updateList({ files: [entry('T1')], active: 'T1' }, () => []);
    expect(empty).toEqual({ files: [], active: null });
    expect(appendSheet(empty, entry('T9')).active).toBe('T9');
  });

  it('choosing a sheet that is not open falls back to the first entry', () => {
    const sheets = { files: [entry('T1'), entry('T2')], active: 'T2' };
    expect(activate(sheets, 'T1').active).toBe('T1');
    expect(activate(sheets, 'gone').active).toBe('T1');
  });

  it('keeps the state object when nothing needs to change', () => {
    const sheets = { files: [entry('T1')], active: 'T1' };
    expect(withActiveRule(sheets)).toBe(sheets);
  });
});

describe('markLoaded', () => {
  it('replaces the entry by a loaded copy and leaves the others and the old list alone', () => {
    const files = [entry('T1'), entry('T2')];
    const next = markLoaded(files, 'T2');
    expect(next.map((f) => f.status)).toEqual(['loading', 'loaded']);
    expect(next[0]).toBe(files[0]);
    expect(files[1].status).toBe('loading');
  });

  it('changes nothing for a table that is not in the list (e.g. already closed)', () => {
    const files = [entry('T1')];
    expect(markLoaded(files, 'T7')).toBe(files);
  });

  it('updates computed from the latest list do not lose each other', () => {
    // Two results arrive before a render: both appends and the status change must survive.
    let sheets = { files: [] as FileEntry[], active: null as string | null };
    const pending = [
      (s: typeof sheets) => appendSheet(s, entry('T1')),
      (s: typeof sheets) => appendSheet(s, entry('T2')),
      (s: typeof sheets) => updateList(s, (files) => markLoaded(files, 'T1')),
    ];
    for (const apply of pending) sheets = apply(sheets);
    expect(sheets.files.map((f) => [f.table, f.status])).toEqual([
      ['T1', 'loaded'],
      ['T2', 'loading'],
    ]);
  });
});

describe('switchSheet', () => {
  const three = { files: [entry('T1'), entry('T2'), entry('T3')], active: 'T2' };
  it.each([
    ['T2', 1, 'T3'],
    ['T3', 1, 'T1'],
    ['T2', -1, 'T1'],
    ['T1', -1, 'T3'],
  ] as const)('from %s by %i -> %s', (active, step, expected) => {
    expect(switchSheet({ ...three, active }, step).active).toBe(expected);
  });

  it('leaves a single sheet and an empty list alone', () => {
    const one = { files: [entry('T1')], active: 'T1' };
    expect(switchSheet(one, 1)).toBe(one);
    const none = { files: [], active: null };
    expect(switchSheet(none, -1)).toBe(none);
  });
});
