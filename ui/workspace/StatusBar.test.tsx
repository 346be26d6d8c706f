import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FileEntry } from './fileList';
import { updateNotices, useNotices } from './noticeStore';
import StatusBar from './StatusBar';
import { INITIAL_WORKSPACE_STATUS, type WorkspaceStatus } from './workspaceStatus';

const fake = vi.hoisted(() => ({
  calls: [] as Array<[string, unknown]>,
  saveAnswer: null as null | string,
  fail: '' as string,
}));

vi.mock('../transport', () => ({
  invoke: (command: string, args: unknown) => {
    fake.calls.push([command, args]);
    return fake.fail ? Promise.reject(fake.fail) : Promise.resolve(null);
  },
  shell: {
    documentsDir: () => Promise.resolve('/home/u/Documents'),
    saveDialog: (options: unknown) => {
      fake.calls.push(['save dialog', options]);
      return Promise.resolve(fake.saveAnswer);
    },
  },
  listen: () => () => {},
}));

function Notices() {
  return <div data-testid="notices">{useNotices().map((n) => (n.kind === 'failure' ? n.title + ': ' + n.message : ''))}</div>;
}

function Bar({ files, selected = [] }: { files: FileEntry[]; selected?: string[] }) {
  const [status, setStatus] = useState<WorkspaceStatus>({ ...INITIAL_WORKSPACE_STATUS, selected });
  return (
    <>
      <StatusBar status={status} updateStatus={setStatus} files={files} updateFiles={() => {}} />
      <Notices />
    </>
  );
}

const loaded: FileEntry = { table: 'T1', name: 'a.csv', path: '/a.csv', status: 'loaded' };
const toggle = () => document.getElementById('custom-toggle-switch') as HTMLInputElement;
const bar = () => document.querySelector('.status-bar') as HTMLElement;

beforeEach(() => {
  fake.calls = [];
  fake.saveAnswer = null;
  fake.fail = '';
  updateNotices(() => []);
});
afterEach(cleanup);

async function switchTo(button: string) {
  fireEvent.click(toggle());
  await act(async () => fireEvent.click(screen.getByText(button)));
}

describe('StatusBar', () => {
  it('shows the statistics of the selection; nothing without one', () => {
    const { unmount } = render(<Bar files={[loaded]} selected={['10', '20', 'abc']} />);
    expect(document.querySelector('[data-testid=selection-stats]')?.textContent).toBe('平均: 10個数: 3合計: 30');
    unmount();
    render(<Bar files={[loaded]} />);
    expect(document.querySelector('[data-testid=selection-stats]')?.textContent).toBe('');
  });

  it('groups the count as it groups the sum', () => {
    render(<Bar files={[loaded]} selected={Array.from({ length: 6000 }, () => '2')} />);
    expect(document.querySelector('[data-testid=selection-stats]')?.textContent).toBe('平均: 2個数: 6,000合計: 12,000');
  });

  it('the switch cannot be used while a sheet loads', () => {
    render(<Bar files={[loaded, { ...loaded, table: 'T2', status: 'loading' }]} />);
    expect(toggle().disabled).toBe(true);
  });

  it.each([
    ['the save dialog cancelled: nothing is called, the mode stays', null, '', ['save dialog'], false, ''],
    ['a file chosen: the core moves the database there', '/tmp/db.sqlite', '', ['save dialog', 'invoke_to_file_base'], true, ''],
    [
      'the core fails: the mode stays and a notice says why',
      '/nope/db.sqlite',
      'unable to open database file',
      ['save dialog', 'invoke_to_file_base'],
      false,
      '動作モードの切り替えに失敗しました: unable to open database file',
    ],
  ])('%s', async (_name, answer, fail, calls, fileBase, notice) => {
    fake.saveAnswer = answer;
    fake.fail = fail;
    render(<Bar files={[loaded]} />);
    await switchTo('ファイルベースに切り替え');
    expect(fake.calls.map(([c]) => c)).toEqual(calls);
    expect(bar().dataset.fileBase).toBe(String(fileBase));
    expect(bar().dataset.switching).toBe('false');
    expect(toggle().checked).toBe(fileBase);
    expect(screen.getByTestId('notices').textContent).toBe(notice);
  });

  it('back to memory without a dialog', async () => {
    fake.saveAnswer = '/tmp/db.sqlite';
    render(<Bar files={[loaded]} />);
    await switchTo('ファイルベースに切り替え');
    expect(fake.calls[0]).toEqual(['save dialog', { defaultPath: '/home/u/Documents', filters: [{ name: 'SQLiteファイル', extensions: ['sqlite'] }] }]);
    await switchTo('インメモリーに切り替え');
    expect(fake.calls.map(([c]) => c)).toEqual(['save dialog', 'invoke_to_file_base', 'invoke_to_memory_base']);
    expect(screen.getByLabelText('インメモリー')).toBeTruthy();
    expect(toggle().checked).toBe(false);
  });
});
