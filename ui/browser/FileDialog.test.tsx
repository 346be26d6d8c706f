import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { FolderListing } from '../transport';

// The serving machine as the dialog sees it: /home/me holds a folder and two CSV files, /home/me/sub one more.
const folders: Record<string, FolderListing> = {
  '/home/me': {
    path: '/home/me',
    parent: '/home',
    separator: '/',
    entries: [
      { name: 'sub', path: '/home/me/sub', folder: true, size: null },
      { name: 'a.csv', path: '/home/me/a.csv', folder: false, size: 10 },
      { name: 'b.csv', path: '/home/me/b.csv', folder: false, size: 2048 },
    ],
  },
  '/home/me/sub': {
    path: '/home/me/sub',
    parent: '/home/me',
    separator: '/',
    entries: [{ name: 'c.csv', path: '/home/me/sub/c.csv', folder: false, size: 1 }],
  },
};
const listFolder = vi.fn(async (path: string, _extensions: string[]): Promise<FolderListing> => {
  const folder = folders[path === '' ? '/home/me' : path];
  if (folder) return folder;
  const parent = path.slice(0, path.lastIndexOf('/'));
  if (folders[parent]?.entries.some((e) => e.path === path)) return { ...folders[parent], selected: path };
  throw `フォルダーを開けません: ${path}`;
});
vi.mock('../transport', () => ({ server: { listFolder: (p: string, e: string[]) => listFolder(p, e) } }));

const { default: FileDialog } = await import('./FileDialog');

const filters = [
  { name: 'CSVファイル', extensions: ['csv'] },
  { name: 'すべてのファイル', extensions: ['*'] },
];

async function show(request: Parameters<typeof FileDialog>[0]['request']) {
  const onDone = vi.fn();
  await act(async () => void render(<FileDialog request={request} onDone={onDone} />));
  return onDone;
}

const item = (name: string) => screen.getByText(name).closest('.list-group-item')!;
const press = async (element: Element, init?: object) => act(async () => void fireEvent.click(element, init));

afterEach(() => {
  cleanup();
  listFolder.mockClear();
});

describe('the file dialog of the browser', () => {
  it('opens files chosen in the folders of the serving machine', async () => {
    const onDone = await show({ kind: 'open', multiple: true, filters });
    expect(listFolder).toHaveBeenLastCalledWith('', ['csv']);
    expect(screen.getByLabelText('場所')).toHaveProperty('value', '/home/me');
    expect(screen.getByText('2.0 KB')).toBeTruthy();

    await press(item('a.csv'));
    await press(item('b.csv'), { ctrlKey: true });
    await press(screen.getByText('開く'));
    expect(onDone).toHaveBeenLastCalledWith(['/home/me/a.csv', '/home/me/b.csv']);

    await press(item('sub'));
    expect(listFolder).toHaveBeenLastCalledWith('/home/me/sub', ['csv']);
    await press(screen.getByLabelText('上のフォルダー'));
    expect(listFolder).toHaveBeenLastCalledWith('/home/me', ['csv']);

    await act(async () => void fireEvent.change(screen.getByLabelText('ファイルの種類'), { target: { value: '1' } }));
    expect(listFolder).toHaveBeenLastCalledWith('/home/me', ['*']);
  });

  it("takes a typed file's path at once, and says why a typed folder cannot be listed", async () => {
    const onDone = await show({ kind: 'open', multiple: false, filters });
    const location = screen.getByLabelText('場所');
    await act(async () => void fireEvent.change(location, { target: { value: '/nowhere' } }));
    await act(async () => void fireEvent.submit(location));
    expect(screen.getByTestId('file-dialog-error').textContent).toBe('フォルダーを開けません: /nowhere');
    expect(onDone).not.toHaveBeenCalled();

    await act(async () => void fireEvent.change(location, { target: { value: '/home/me/sub/c.csv' } }));
    await act(async () => void fireEvent.submit(location));
    expect(onDone).toHaveBeenLastCalledWith('/home/me/sub/c.csv');
  });

  it('saves under a typed name, and asks before it replaces a file', async () => {
    const onDone = await show({ kind: 'save', defaultPath: '/home/me', filters });
    const name = screen.getByLabelText('ファイル名');
    await act(async () => void fireEvent.change(name, { target: { value: 'new.csv' } }));
    await press(screen.getByText('保存'));
    expect(onDone).toHaveBeenLastCalledWith('/home/me/new.csv');

    await press(item('a.csv'));
    expect(name).toHaveProperty('value', 'a.csv');
    await press(screen.getByText('保存'));
    expect(screen.getByTestId('replace-question').textContent).toContain('/home/me/a.csv');
    await press(screen.getByText('やめる'));
    expect(screen.queryByTestId('replace-question')).toBeNull();
    await press(screen.getByText('保存'));
    await press(screen.getByText('置き換える'));
    expect(onDone).toHaveBeenLastCalledWith('/home/me/a.csv');

    await press(screen.getByText('キャンセル'));
    expect(onDone).toHaveBeenLastCalledWith(null);
  });
});
