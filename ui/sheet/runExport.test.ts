import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ExportArgs } from '../transport';
import { updateNotices } from '../workspace/noticeStore';
import type { Notice } from '../workspace/notices';
import { runExport } from './runExport';

const fake = vi.hoisted(() => ({
  calls: [] as Array<[string, unknown]>,
  save: (): Promise<string | null> => Promise.resolve(null),
  exportAnswer: (): Promise<null> => Promise.resolve(null),
}));

vi.mock('../transport', () => ({
  invoke: (command: string, args: unknown) => {
    fake.calls.push([command, args]);
    return fake.exportAnswer();
  },
  shell: {
    documentsDir: () => Promise.resolve('/home/u/Documents'),
    saveDialog: (options: unknown) => {
      fake.calls.push(['save dialog', options]);
      return fake.save();
    },
  },
}));

let notices: Notice[] = [];
const argsFor = (filename: string) => ({ filename, table: 'T1' }) as ExportArgs;

beforeEach(() => {
  fake.calls = [];
  updateNotices(() => []);
  notices = [];
});

async function run() {
  await runExport(argsFor);
  updateNotices((latest) => (notices = [...latest]));
}

describe('runExport', () => {
  it.each<[string, () => Promise<string | null>, () => Promise<null>, string[], Array<Partial<Notice>>]>([
    ['the save dialog cancelled: no export, no notice', () => Promise.resolve(null), () => Promise.resolve(null), ['save dialog'], []],
    ['the save dialog failed: no export, no notice', () => Promise.reject('no dialog'), () => Promise.resolve(null), ['save dialog'], []],
    [
      'a path chosen: the export starts and its notice is up',
      () => Promise.resolve('/d/out.csv'),
      () => Promise.resolve(null),
      ['save dialog', 'invoke_export'],
      [{ kind: 'export', file: '/d/out.csv' }],
    ],
    [
      'the core refuses to start: the notice says why',
      () => Promise.resolve('/d/out.csv'),
      () => Promise.reject('no such table: T1'),
      ['save dialog', 'invoke_export'],
      [{ kind: 'failure', title: 'エクスポートに失敗しました', message: 'no such table: T1', file: '/d/out.csv' }],
    ],
  ])('%s', async (_name, save, exportAnswer, calls, expected) => {
    fake.save = save;
    fake.exportAnswer = exportAnswer;
    await run();
    expect(fake.calls.map(([c]) => c)).toEqual(calls);
    expect(notices).toMatchObject(expected);
    expect(notices).toHaveLength(expected.length);
  });

  it('asks for a CSV file in the Documents folder and sends the arguments built for the chosen path', async () => {
    fake.save = () => Promise.resolve('/d/x.csv');
    fake.exportAnswer = () => Promise.resolve(null);
    await run();
    expect(fake.calls).toEqual([
      ['save dialog', { defaultPath: '/home/u/Documents', filters: [{ name: 'CSVファイル', extensions: ['csv'] }] }],
      ['invoke_export', { filename: '/d/x.csv', table: 'T1' }],
    ]);
  });
});
