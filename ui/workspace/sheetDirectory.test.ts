import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ColumnState } from '../sheet/columnState';
import type { FileEntry } from './fileList';
import {
  directorySheets,
  PUBLISH_DELAY_MS,
  SheetDirectoryPublisher,
  watchSheetDirectory,
  type DirectoryMessage,
  type DirectorySheet,
  type MessageChannelLike,
} from './sheetDirectory';

/** Pages on one origin: what one channel posts reaches every other open channel (never itself), later. */
function bus() {
  const channels = new Set<{ listeners: ((e: MessageEvent) => void)[] }>();
  const open = (): MessageChannelLike => {
    const own = { listeners: [] as ((e: MessageEvent) => void)[] };
    channels.add(own);
    return {
      postMessage(message: DirectoryMessage) {
        for (const other of channels) {
          if (other !== own) queueMicrotask(() => other.listeners.forEach((l) => l({ data: structuredClone(message) } as MessageEvent)));
        }
      },
      addEventListener: (_type, listener) => own.listeners.push(listener),
      close: () => channels.delete(own),
    };
  };
  return { open };
}

const entry = (table: string, name: string): FileEntry => ({ table, name, path: '/d/' + name, status: 'loaded' });
const column = (origin: string, name: string, shown = true): ColumnState => ({ origin, name, index: 0, shown, width: 150 });
const flush = () => vi.advanceTimersByTimeAsync(PUBLISH_DELAY_MS);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the sheet directory between windows', () => {
  it('tells each sheet with the columns its view keeps, or none before a view showed it', () => {
    const columns = new Map([['T1', [column('col_1', '氏名'), column('col_2', 'B', false)]]]);
    expect(directorySheets([entry('T1', 'a.csv'), entry('T2', 'b.csv')], (t) => columns.get(t))).toEqual([
      {
        table: 'T1',
        name: 'a.csv',
        columns: [
          { origin: 'col_1', name: '氏名', hidden: false },
          { origin: 'col_2', name: 'B', hidden: true },
        ],
      },
      { table: 'T2', name: 'b.csv', columns: null },
    ]);
  });

  it('a console opened later learns the list at once; changes, renames and closed sheets follow', async () => {
    const channels = bus();
    let sheets: DirectorySheet[] = [{ table: 'T1', name: 'a.csv', columns: null }];
    const main = new SheetDirectoryPublisher(channels.open(), () => sheets);
    main.changed();
    await flush();

    const heard: string[][] = [];
    watchSheetDirectory((list) => heard.push(list.map((s) => `${s.table}:${s.name}`)), channels.open());
    await flush();
    expect(heard).toEqual([['T1:a.csv']]);

    // A rename of the table and a new sheet in one burst: one message.
    sheets = [
      { table: 'T1new', name: 'a.csv', columns: null },
      { table: 'T2', name: 'b.csv', columns: null },
    ];
    main.changed();
    main.changed();
    await flush();
    // Nothing changed: nothing is sent.
    main.changed();
    await flush();
    sheets = [{ table: 'T2', name: 'b.csv', columns: null }];
    main.changed();
    await flush();
    expect(heard).toEqual([['T1:a.csv'], ['T1new:a.csv', 'T2:b.csv'], ['T2:b.csv']]);

    // The main window goes: the console knows no sheet names any more.
    main.close();
    main.close();
    await flush();
    expect(heard.at(-1)).toEqual([]);
  });

  it('hears every main window, and a console before any main window waits for one', async () => {
    const channels = bus();
    const heard: string[][] = [];
    watchSheetDirectory((list) => heard.push(list.map((s) => `${s.table}:${s.name}`)), channels.open());
    await flush();
    expect(heard).toEqual([]);

    const first = new SheetDirectoryPublisher(channels.open(), () => [{ table: 'T1', name: 'a.csv', columns: null }]);
    const second = new SheetDirectoryPublisher(channels.open(), () => [
      { table: 'T1', name: 'other name', columns: null },
      { table: 'T3', name: 'c.csv', columns: null },
    ]);
    first.changed();
    await flush();
    second.changed();
    await flush();
    expect(heard.at(-1)).toEqual(['T1:a.csv', 'T3:c.csv']);
    first.close();
    await flush();
    expect(heard.at(-1)).toEqual(['T1:other name', 'T3:c.csv']);
  });

  it('ignores what is not a list', async () => {
    const channels = bus();
    const heard: DirectorySheet[][] = [];
    watchSheetDirectory((list) => heard.push(list), channels.open());
    const stranger = channels.open();
    stranger.postMessage({ type: 'sheets', from: 'x' } as unknown as DirectoryMessage);
    stranger.postMessage({ type: 'gone', from: 'never-heard' });
    await flush();
    expect(heard).toEqual([]);
  });
});
