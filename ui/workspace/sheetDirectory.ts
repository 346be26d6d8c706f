// The open sheets as the main window names them, told to the program's other windows (the query console) over a
// BroadcastChannel of the page's own origin. The tab names and the columns' display names live only in the
// main window's state; the core knows tables and columns. A channel between the pages keeps them there, needs
// no command, and works wherever the pages run: two windows of the desktop program, two tabs of a browser.
//
// The talk on the channel: a main window posts its list ("sheets") whenever a name in it changes and whenever
// another page asks ("ask", which a console sends as it starts, so a console opened late learns the names
// at once); when it goes it says so ("gone"). A console keeps the latest list of every main window it heard.
// With no main window answering, the console knows the tables alone.

import { useEffect, useRef } from 'react';
import { columnCache } from '../sheet/columnCache';
import type { ColumnState } from '../sheet/columnState';
import type { FileEntry } from './fileList';

export const SHEET_DIRECTORY_CHANNEL = 'sheetlark-open-sheets';

/** One cell column of a sheet as its view shows it. */
export interface DirectoryColumn {
  /** the column in the sheet table (col_N) */
  origin: string;
  /** its display name */
  name: string;
  hidden: boolean;
}

/** One open sheet, in tab order. */
export interface DirectorySheet {
  table: string;
  /** the tab's name */
  name: string;
  /** the columns as its view last showed them; null when no view has shown it yet (the names are the letters) */
  columns: DirectoryColumn[] | null;
}

export type DirectoryMessage =
  | { type: 'sheets'; from: string; sheets: DirectorySheet[] }
  | { type: 'ask' }
  | { type: 'gone'; from: string };

/** What the channel needs of a BroadcastChannel (a test gives its own). */
export interface MessageChannelLike {
  postMessage(message: DirectoryMessage): void;
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
  close(): void;
}

/** A channel to the program's other pages, or null where the engine has none. */
export function openDirectoryChannel(): MessageChannelLike | null {
  return typeof BroadcastChannel === 'undefined' ? null : new BroadcastChannel(SHEET_DIRECTORY_CHANNEL);
}

/** The list the main window tells: every open sheet with the columns its view keeps. */
export function directorySheets(
  files: readonly FileEntry[],
  columnsOf: (table: string) => readonly ColumnState[] | undefined,
): DirectorySheet[] {
  return files.map(({ table, name }) => {
    const columns = columnsOf(table);
    return {
      table,
      name,
      columns: columns === undefined ? null : columns.map((c) => ({ origin: c.origin, name: c.name, hidden: !c.shown })),
    };
  });
}

/** How long a burst of changes (a column dragged wider, many sheets opened) is gathered into one message. */
export const PUBLISH_DELAY_MS = 100;

/**
 * The main window's side: tells the list when it changed (gathered over `PUBLISH_DELAY_MS`) and whenever
 * asked; says "gone" when closed.
 */
export class SheetDirectoryPublisher {
  private readonly from = Math.random().toString(36).slice(2) + Date.now().toString(36);
  private sent = '';
  private timer = 0;
  private closed = false;

  constructor(
    private readonly channel: MessageChannelLike,
    private readonly read: () => DirectorySheet[],
  ) {
    channel.addEventListener('message', (event) => {
      if ((event.data as DirectoryMessage | null)?.type === 'ask') this.post();
    });
  }

  /** Something the list is made of may have changed. */
  changed(): void {
    if (this.timer !== 0 || this.closed) return;
    this.timer = window.setTimeout(() => {
      this.timer = 0;
      const sheets = this.read();
      if (JSON.stringify(sheets) !== this.sent) this.post(sheets);
    }, PUBLISH_DELAY_MS);
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    window.clearTimeout(this.timer);
    this.channel.postMessage({ type: 'gone', from: this.from });
    this.channel.close();
  }

  private post(sheets: DirectorySheet[] = this.read()): void {
    this.sent = JSON.stringify(sheets);
    this.channel.postMessage({ type: 'sheets', from: this.from, sheets });
  }
}

/** The main window tells its open sheets for as long as it shows them. */
export function useSheetDirectory(files: readonly FileEntry[]): void {
  const latest = useRef(files);
  const publisher = useRef<SheetDirectoryPublisher | null>(null);

  useEffect(() => {
    const channel = openDirectoryChannel();
    if (channel === null) return;
    const own = new SheetDirectoryPublisher(channel, () => directorySheets(latest.current, (t) => columnCache.get(t)));
    publisher.current = own;
    own.changed();
    const stopWatching = columnCache.subscribe(() => own.changed());
    // The page may go without running effects' clean-ups (the window closed): say so on the way out.
    const leave = () => own.close();
    window.addEventListener('pagehide', leave);
    return () => {
      window.removeEventListener('pagehide', leave);
      stopWatching();
      own.close();
      publisher.current = null;
    };
  }, []);

  useEffect(() => {
    latest.current = files;
    publisher.current?.changed();
  }, [files]);
}

function isSheets(message: unknown): message is Extract<DirectoryMessage, { type: 'sheets' }> {
  const m = message as { type?: unknown; from?: unknown; sheets?: unknown } | null;
  return m?.type === 'sheets' && typeof m.from === 'string' && Array.isArray(m.sheets);
}

/**
 * The console's side: asks the main windows for their lists and calls `onChange` with the sheets of all of
 * them (a table named by two windows keeps the first name heard) whenever one changes. Returns the stop.
 */
export function watchSheetDirectory(
  onChange: (sheets: DirectorySheet[]) => void,
  channel: MessageChannelLike | null = openDirectoryChannel(),
): () => void {
  if (channel === null) return () => {};
  const lists = new Map<string, DirectorySheet[]>();
  const tell = () => {
    const seen = new Set<string>();
    const sheets: DirectorySheet[] = [];
    for (const list of lists.values()) {
      for (const sheet of list) {
        if (seen.has(sheet.table)) continue;
        seen.add(sheet.table);
        sheets.push(sheet);
      }
    }
    onChange(sheets);
  };
  channel.addEventListener('message', (event) => {
    const message: unknown = event.data;
    if (isSheets(message)) {
      lists.set(message.from, message.sheets);
      tell();
    } else if ((message as DirectoryMessage | null)?.type === 'gone' && lists.delete((message as { from: string }).from)) {
      tell();
    }
  });
  channel.postMessage({ type: 'ask' });
  return () => channel.close();
}
