import { describe, expect, it } from 'vitest';
import type { FolderListing } from '../transport';
import { dialogReducer, initialDialogState, isAbsolutePath, savePath, sizeText, type DialogAction, type DialogState } from './fileDialogState';

const entry = (name: string, folder = false) => ({ name, path: `/data/${name}`, folder, size: folder ? null : 1 });
const listing: FolderListing = {
  path: '/data',
  parent: '/',
  separator: '/',
  entries: [entry('sub', true), entry('a.csv'), entry('b.csv'), entry('c.csv')],
};
const windowsListing: FolderListing = { path: 'C:\\Users\\me', parent: 'C:\\Users', separator: '\\', entries: [] };

const run = (actions: DialogAction[], from: DialogState = initialDialogState) => actions.reduce(dialogReducer, from);
const click = (name: string, adding = false, multiple = true): DialogAction => ({
  type: 'file-clicked',
  path: `/data/${name}`,
  name,
  multiple,
  adding,
});

describe('the file dialog state', () => {
  it.each<[string, DialogAction[], Partial<DialogState>]>([
    ['a listing fills the location and clears the choice', [click('a.csv'), { type: 'listed', listing }], { location: '/data', selected: [] }],
    [
      "a file's path lists its folder with the file chosen and named",
      [{ type: 'listed', listing: { ...listing, selected: '/data/b.csv' } }],
      { selected: ['/data/b.csv'], name: 'b.csv' },
    ],
    ['a click chooses one file', [{ type: 'listed', listing }, click('b.csv'), click('a.csv')], { selected: ['/data/a.csv'], name: 'a.csv' }],
    [
      'Ctrl+click adds files, kept in the order of the listing',
      [{ type: 'listed', listing }, click('c.csv'), click('a.csv', true)],
      { selected: ['/data/a.csv', '/data/c.csv'] },
    ],
    [
      'Ctrl+click on a chosen file takes it out',
      [{ type: 'listed', listing }, click('a.csv'), click('c.csv', true), click('a.csv', true)],
      { selected: ['/data/c.csv'] },
    ],
    [
      'Ctrl+click chooses one file where only one may be chosen',
      [{ type: 'listed', listing }, click('a.csv', false, false), click('c.csv', true, false)],
      { selected: ['/data/c.csv'] },
    ],
    ['a failed listing keeps the folder on screen', [{ type: 'listed', listing }, { type: 'listing-asked' }, { type: 'listing-failed', error: 'no' }], { listing, loading: false, error: 'no' }],
  ])('%s', (_name, actions, expected) => {
    expect(run(actions)).toMatchObject(expected);
  });

  it.each<[string, FolderListing | null, string, string | null]>([
    ['a name in the folder on screen', listing, 'out.csv', '/data/out.csv'],
    ['a name with spaces around', listing, '  out.csv ', '/data/out.csv'],
    ['a path typed whole', listing, '/tmp/x.csv', '/tmp/x.csv'],
    ['a Windows folder', windowsListing, 'out.csv', 'C:\\Users\\me\\out.csv'],
    ['the top of a drive', { ...windowsListing, path: 'D:\\' }, 'out.csv', 'D:\\out.csv'],
    ['no name yet', listing, ' ', null],
    ['no folder yet', null, 'out.csv', null],
  ])('saves to %s', (_name, shown, name, expected) => {
    expect(savePath({ ...initialDialogState, listing: shown, name })).toBe(expected);
  });

  it('tells absolute paths and sizes', () => {
    expect(['/x', 'C:\\x', 'c:/x', '\\\\server\\share'].map(isAbsolutePath)).toEqual([true, true, true, true]);
    expect(['x.csv', 'C:x', '.\\x'].map(isAbsolutePath)).toEqual([false, false, false]);
    expect([null, 0, 1023, 1024, 1536, 10 * 1024 * 1024, 3 * 1024 ** 4].map(sizeText)).toEqual([
      '',
      '0 B',
      '1023 B',
      '1.0 KB',
      '1.5 KB',
      '10 MB',
      '3.0 TB',
    ]);
  });
});
