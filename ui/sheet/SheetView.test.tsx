import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { forwardRef, useImperativeHandle } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FileEntry } from '../workspace/fileList';
import { columnCache } from './columnCache';
import type { SheetGridProps } from '../grid/SheetGrid';
import { BLOCK_ROWS } from './page/pageBlocks';
import SheetView from './SheetView';

// The core: a sheet of `rows` rows and `columns` columns that tests grow while it "loads".
const fake = vi.hoisted(() => ({
  rows: 0,
  columns: ['col_1', 'col_2'],
  infoFails: false,
  /** the error text invoke_update fails with, or null */
  updateFails: null as string | null,
  /** the error text page answers fail with, or null */
  selectFails: null as string | null,
  /** while set, page answers wait here until a test hands them out */
  heldSelects: null as null | Array<() => void>,
  calls: [] as Array<[string, Record<string, unknown>]>,
  firstHandlers: new Set<() => void>(),
  grid: null as null | { props: SheetGridProps },
  /** where the grid on screen is scrolled (the tests move it), and what the view asked every new grid */
  scroll: { top: 0, left: 0 },
  placed: [] as Array<{ scroll: unknown; selection: unknown }>,
}));

vi.mock('../transport', () => ({
  invoke: (command: string, args: Record<string, unknown>) => {
    fake.calls.push([command, args]);
    if (command === 'invoke_info') {
      if (fake.infoFails) return Promise.reject('no such table');
      return Promise.resolve({ total: fake.rows, columns: fake.columns }); // as the core answers: its cell columns only
    }
    if (command === 'invoke_select') {
      if (fake.selectFails !== null) return Promise.reject(fake.selectFails);
      const { offset, limit, columns } = args as { offset: number; limit: number; columns: string[] };
      const from = limit === 0 ? 0 : offset;
      const to = limit === 0 ? fake.rows : Math.min(fake.rows, offset + limit);
      const ids = Array.from({ length: Math.max(0, to - from) }, (_, i) => from + i + 1);
      const answer = { total: fake.rows, data: ids.map((id) => columns.map((c) => `${c}:${id}`)), ids, ordinals: ids };
      if (!fake.heldSelects) return Promise.resolve(answer);
      const held = fake.heldSelects;
      return new Promise((resolve) => held.push(() => resolve(answer)));
    }
    if (command === 'invoke_update') return fake.updateFails === null ? Promise.resolve(null) : Promise.reject(fake.updateFails);
    return Promise.reject('unknown command');
  },
  listen: (name: string, handler: () => void) => {
    if (name !== 'emit-first') return () => {};
    fake.firstHandlers.add(handler);
    return () => fake.firstHandlers.delete(handler);
  },
  shell: {},
}));

// The grid draws on a canvas, which jsdom has not; a stand-in records what the view hands it.
vi.mock('../grid/SheetGrid', () => ({
  default: forwardRef(function GridStandIn(props: SheetGridProps, ref) {
    fake.grid = { props };
    useImperativeHandle(ref, () => ({
      getScrollOffsets: () => fake.scroll,
      setScrollOffsets: (scroll: { top: number; left: number }) => {
        fake.scroll = scroll;
        fake.placed.at(-1)!.scroll = scroll;
      },
      selectRanges: (selection: unknown) => {
        fake.placed.push({ scroll: null, selection });
        return true;
      },
      setColumnWidth: () => {},
      insertRows: () => {},
      getRow: (row: number) => (Array.isArray(props.data) ? props.data[row] : props.data.get(row)) ?? [],
      isRowHeld: () => true,
      countRows: () => props.data.length,
      fillRows: () => {},
      dropRows: () => {},
      getSelectedRanges: () => [],
    }));
    return <div data-testid="grid">{props.data.length}</div>;
  }),
}));

const entry = (status: FileEntry['status'], table = 'Tsheet'): FileEntry => ({ table, name: 'a.csv', path: '/a.csv', status });
const selects = () => fake.calls.filter(([c]) => c === 'invoke_select').map(([, a]) => a);
const infos = () => fake.calls.filter(([c]) => c === 'invoke_info').length;
const rangeText = () => screen.getByTestId('range-text').firstChild!.textContent;
const totalText = () => screen.getByTestId('total-text').textContent;
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const wait = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const show = (file: FileEntry) =>
  render(<SheetView entry={file} updateFiles={() => {}} updateStatus={() => {}} />);

beforeEach(() => {
  vi.useFakeTimers();
  fake.rows = 0;
  fake.columns = ['col_1', 'col_2'];
  fake.infoFails = false;
  fake.updateFails = null;
  fake.selectFails = null;
  fake.heldSelects = null;
  fake.calls = [];
  fake.firstHandlers.clear();
  fake.grid = null;
  fake.scroll = { top: 0, left: 0 };
  fake.placed = [];
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('a sheet that is still loading', () => {
  it('asks for columns and total every second, and for the first page 100 ms after the first answer', async () => {
    fake.rows = 1000;
    const view = show(entry('loading', 'Tloading'));
    await wait(0);
    expect(infos()).toBe(1);
    expect(totalText()).toBe('全 1,000 件');
    expect(selects()).toEqual([]);
    await wait(100);
    expect(selects()).toEqual([{ table: 'Tloading', columns: ['col_1', 'col_2'], offset: 0, limit: 1000, order: {}, filters: [], countLater: true }]);
    expect(fake.grid!.props.headers).toEqual(['A', 'B']);

    // The core commits more rows and a third column; the total and the headers follow, the rows do not.
    fake.rows = 3000;
    fake.columns = ['col_1', 'col_2', 'col_3'];
    await wait(900);
    expect(infos()).toBe(2);
    expect(totalText()).toBe('全 3,000 件');
    expect(fake.grid!.props.headers).toEqual(['A', 'B', 'C']);
    await wait(1000);
    expect(infos()).toBe(3);

    // emit-first (of any sheet) loads the page with the current settings.
    await act(async () => fake.firstHandlers.forEach((h) => h()));
    expect(selects().at(-1)!.columns).toEqual(['col_1', 'col_2', 'col_3']);

    // Loading ends: the entry is replaced; one more refresh and page, then no more polling.
    view.rerender(<SheetView entry={entry('loaded', 'Tloading')} updateFiles={() => {}} updateStatus={() => {}} />);
    await wait(100);
    const [infosAtEnd, selectsAtEnd] = [infos(), selects().length];
    await wait(5000);
    expect([infos(), selects().length]).toEqual([infosAtEnd, selectsAtEnd]);
    expect(screen.getByTestId('grid').textContent).toBe('1000');
  });

  it('a failed load (status error) stops the polling but shows the rows committed before', async () => {
    fake.rows = 2000;
    const view = show(entry('loading', 'Tfailed'));
    await wait(1100);
    view.rerender(<SheetView entry={entry('error', 'Tfailed')} updateFiles={() => {}} updateStatus={() => {}} />);
    await wait(200);
    const count = infos();
    await wait(3000);
    expect(infos()).toBe(count);
    expect(screen.getByTestId('grid').textContent).toBe('1000');
  });

  it('an information failure stops the repetition', async () => {
    fake.infoFails = true;
    show(entry('loading', 'Tbroken'));
    await wait(5000);
    expect(infos()).toBe(1);
    expect(selects()).toEqual([]);
  });
});

describe('paging', () => {
  it('2,500 rows at 1,000 a page: 1-1,000件, 1,001-2,000件, 1,501-2,500件 and back by 1,000', { timeout: 20000 }, async () => {
    fake.rows = 2500;
    show(entry('loaded', 'Tpaging'));
    await wait(100);
    expect(rangeText()).toBe('1-1,000件');
    expect(button('前のページを表示する').disabled).toBe(true);
    const steps: Array<[string, number, string]> = [
      ['次のページを表示する', 1000, '1,001-2,000件'],
      ['次のページを表示する', 1500, '1,501-2,500件'],
      ['前のページを表示する', 500, '501-1,500件'],
      ['前のページを表示する', 0, '1-1,000件'],
      ['最後のデータまで移動する', 1500, '1,501-2,500件'],
      ['最初のデータまで移動する', 0, '1-1,000件'],
    ];
    for (const [name, offset, text] of steps) {
      await act(async () => fireEvent.click(button(name)));
      expect(selects().at(-1)!.offset).toBe(offset);
      expect(rangeText()).toBe(text);
    }
    await act(async () => fireEvent.click(button('次のページを表示する')));
    await act(async () => fireEvent.click(button('次のページを表示する')));
    expect(button('次のページを表示する').disabled).toBe(true);
  });

  it('choosing a page size starts from the first row and loads once; 全て asks for every row', { timeout: 20000 }, async () => {
    fake.rows = 2500;
    show(entry('loaded', 'Tsizes'));
    await wait(100);
    await act(async () => fireEvent.click(button('次のページを表示する')));
    const before = selects().length;
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /表示件数を変更する/ })));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '全て' })));
    expect(selects().length).toBe(before + 1);
    // Every row is asked for as blocks, the first at once; this sheet fits in it.
    expect(selects().at(-1)).toMatchObject({ offset: 0, limit: BLOCK_ROWS });
    expect(rangeText()).toBe('1-2,500件');
    expect(screen.getByTestId('grid').textContent).toBe('2500');
    for (const name of ['前のページを表示する', '次のページを表示する']) expect(button(name).disabled).toBe(true);
    await act(async () => fireEvent.click(button('最後のデータまで移動する')));
    expect(selects().at(-1)).toMatchObject({ offset: 0, limit: BLOCK_ROWS });
  });

  it('the reload button asks for the same page again; row headers are the rows\' numbers', async () => {
    fake.rows = 1200;
    show(entry('loaded', 'Treload'));
    await wait(100);
    await act(async () => fireEvent.click(button('次のページを表示する')));
    await act(async () => {
      vi.advanceTimersByTime(5);
      fireEvent.click(button('再度データを取得する'));
    });
    expect(selects().slice(-2).map((a) => a.offset)).toEqual([200, 200]);
    expect([0, 999, 1000].map((r) => fake.grid!.props.rowHeader(r))).toEqual(['201', '1,200', '[new]']);
  });
});

describe('where the grid stands', () => {
  const selection = [{ row1: 5, col1: 0, row2: 6, col2: 1 }];
  const selectAndScroll = (top: number) => {
    act(() => fake.grid!.props.onSelectionEnd!(selection));
    fake.scroll = { top, left: 40 };
    act(() => fake.grid!.props.onScrolled!(fake.scroll));
  };

  it('a reload of the page keeps scroll and selection; another page starts at its first row', async () => {
    fake.rows = 2500;
    const statuses: string[][] = [];
    render(
      <SheetView
        entry={entry('loaded', 'Tplace')}
        updateFiles={() => {}}
        updateStatus={(change) => statuses.push(change({ databaseInFile: false, selected: ['x'] }).selected)}
      />,
    );
    await wait(100);
    selectAndScroll(600);
    await act(async () => fireEvent.click(button('再度データを取得する')));
    expect(fake.placed.at(-1)).toEqual({ scroll: { top: 600, left: 40 }, selection });
    await act(async () => fake.firstHandlers.forEach((h) => h()));
    expect(fake.placed.at(-1)).toEqual({ scroll: { top: 600, left: 40 }, selection });

    // The next page: top row, nothing selected (the statistics empty too), the same columns in sight.
    await act(async () => fireEvent.click(button('次のページを表示する')));
    expect(fake.placed.at(-1)).toEqual({ scroll: { top: 0, left: 40 }, selection: [] });
    expect(statuses.at(-1)).toEqual([]);
    selectAndScroll(300);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /表示件数を変更する/ })));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '500 件' })));
    expect(fake.placed.at(-1)).toEqual({ scroll: { top: 0, left: 40 }, selection: [] });
  });

  it('a view shown again comes back to the page, page size, scroll, selection and columns it left', async () => {
    fake.rows = 5000;
    const first = show(entry('loaded', 'Tcached'));
    await wait(100);
    fake.grid!.props.onColumnResized!(1, 77);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /表示件数を変更する/ })));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '500 件' })));
    await act(async () => fireEvent.click(button('次のページを表示する')));
    selectAndScroll(450);
    first.unmount();
    expect(columnCache.get('Tcached')!.map((c) => c.width)).toEqual([150, 77]);

    fake.calls = [];
    fake.placed = [];
    fake.scroll = { top: 0, left: 0 };
    show(entry('loaded', 'Tcached'));
    await wait(0);
    expect(selects()).toHaveLength(1);
    expect(selects()[0]).toMatchObject({ offset: 500, limit: 500 });
    expect(rangeText()).toBe('501-1,000件');
    expect(fake.placed.at(-1)).toEqual({ scroll: { top: 450, left: 40 }, selection });
    // The second load of a view shown again (after its column refresh) is a reload: it stays there.
    await wait(100);
    expect(selects()).toHaveLength(2);
    expect(fake.placed.at(-1)).toEqual({ scroll: { top: 450, left: 40 }, selection });
    expect(columnCache.get('Tcached')!.map((c) => c.width)).toEqual([150, 77]);
  });

  it('a column move reorders the list, and the next page asks for the columns in the new order', async () => {
    fake.rows = 10;
    fake.columns = ['col_1', 'col_2', 'col_3'];
    show(entry('loaded', 'Tmove'));
    await wait(100);
    act(() => fake.grid!.props.onColumnMoved!([0], 3));
    expect(fake.grid!.props.headers).toEqual(['B', 'C', 'A']);
    await act(async () => fireEvent.click(button('再度データを取得する')));
    expect(selects().at(-1)!.columns).toEqual(['col_2', 'col_3', 'col_1']);
  });
});

describe('the state the view shows on its element', () => {
  const view = () => document.querySelector<HTMLElement>('.sheet-view')!.dataset;
  const state = () => {
    const { pageLoading, pageOffset, pageRows, total } = view();
    return { pageLoading, pageOffset, pageRows, total, overlay: document.querySelector('.loading-overlay') !== null };
  };
  const settled = (offset: number, rows: number, total: number) => ({
    pageLoading: 'false',
    pageOffset: String(offset),
    pageRows: String(rows),
    total: String(total),
    overlay: false,
  });

  it('a page load is under way from the first render until the first page is on screen', async () => {
    fake.rows = 1500;
    show(entry('loading', 'Tfirst'));
    // Before the column list, while the first page waits its short delay, and while it is on its way.
    expect(state()).toMatchObject({ pageLoading: 'true', overlay: false });
    fake.heldSelects = [];
    await wait(0);
    expect(state()).toMatchObject({ pageLoading: 'true', total: '1500', overlay: false });
    await wait(100);
    expect(fake.heldSelects).toHaveLength(1);
    expect(state()).toMatchObject({ pageLoading: 'true', overlay: true });
    await act(async () => fake.heldSelects!.shift()!());
    expect(state()).toEqual(settled(0, 1000, 1500));
  });

  it('a replaced entry is loading from its first render; a failed column list settles at once', async () => {
    fake.rows = 30;
    const shown = show(entry('loading', 'Treplaced'));
    await wait(100);
    expect(state()).toEqual(settled(0, 30, 30));
    shown.rerender(<SheetView entry={entry('loaded', 'Treplaced')} updateFiles={() => {}} updateStatus={() => {}} />);
    expect(state().pageLoading).toBe('true');
    await wait(100);
    expect(state()).toEqual(settled(0, 30, 30));

    cleanup();
    fake.infoFails = true;
    show(entry('loaded', 'Tbroken2'));
    expect(state().pageLoading).toBe('true');
    await wait(0);
    expect(state()).toMatchObject({ pageLoading: 'false', pageRows: '0', overlay: false });
  });

  it('the overlay stays until the last of several page loads is back', async () => {
    fake.rows = 2500;
    show(entry('loaded', 'Toverlap'));
    await wait(100);
    expect(state()).toEqual(settled(0, 1000, 2500));
    fake.heldSelects = [];
    act(() => fireEvent.click(button('次のページを表示する')));
    expect(state()).toMatchObject({ pageLoading: 'true', pageOffset: '0', overlay: true });
    act(() => fake.firstHandlers.forEach((h) => h()));
    expect(fake.heldSelects).toHaveLength(2);
    await act(async () => fake.heldSelects!.shift()!());
    expect(state()).toMatchObject({ pageLoading: 'true', pageOffset: '1000', overlay: true });
    await act(async () => fake.heldSelects!.shift()!());
    expect(state()).toEqual(settled(1000, 1000, 2500));
  });
});

describe('page keys', () => {
  const press = (init: KeyboardEventInit, target: EventTarget = document.body) =>
    act(async () => {
      const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
      target.dispatchEvent(event);
      return event;
    });

  it('Alt+Right, Alt+Left, Alt+End and Alt+Home move like their buttons, and are shown in the tooltips', async () => {
    fake.rows = 2500;
    show(entry('loaded', 'Tkeys'));
    await wait(100);
    const steps: Array<[string, string]> = [
      ['ArrowRight', '1,001-2,000件'],
      ['ArrowRight', '1,501-2,500件'],
      ['ArrowRight', '1,501-2,500件'], // no page after the last
      ['ArrowLeft', '501-1,500件'],
      ['Home', '1-1,000件'],
      ['ArrowLeft', '1-1,000件'],
      ['End', '1,501-2,500件'],
    ];
    for (const [code, text] of steps) {
      const event = await press({ code, key: code, altKey: true });
      expect(event.defaultPrevented, code).toBe(true);
      expect(rangeText(), code).toBe(text);
    }
    expect(button('次のページを表示する').getAttribute('aria-keyshortcuts')).toBe('Alt+ArrowRight');
    expect(button('前のページを表示する').getAttribute('aria-keyshortcuts')).toBe('Alt+ArrowLeft');

    // Without Alt, or in a text field, the keys are someone else's.
    expect((await press({ code: 'ArrowLeft', key: 'ArrowLeft' })).defaultPrevented).toBe(false);
    const field = document.body.appendChild(document.createElement('input'));
    expect((await press({ code: 'ArrowLeft', key: 'ArrowLeft', altKey: true }, field)).defaultPrevented).toBe(false);
    field.remove();
    expect(rangeText()).toBe('1,501-2,500件');
  });
});

describe('every row of a large sheet', () => {
  // The page is a window: no question before it, its first block tells its length, and the rows come in
  // blocks as they come into view; the blocks farthest from the view are let go.
  it('shows every row at once as a window fetched block by block', { timeout: 30000 }, async () => {
    fake.rows = 1000000;
    show(entry('loaded', 'Tlarge'));
    await wait(100);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /表示件数を変更する/ })));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '全て' })));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(selects().at(-1)).toMatchObject({ offset: 0, limit: BLOCK_ROWS });
    expect(rangeText()).toBe('1-1,000,000件');
    const grid = fake.grid!.props;
    expect([grid.data.length, grid.rowHeader(0), grid.rowHeader(BLOCK_ROWS)]).toEqual([1000000, '1', '']);

    // The end of the page comes into view: its last block (and the one before it) is asked for.
    const before = selects().length;
    await act(async () => grid.onVisibleRows!(999980, 999999));
    const last = Math.floor(999999 / BLOCK_ROWS);
    expect(selects().slice(before).map((a) => [a.offset, a.limit])).toEqual([
      [last * BLOCK_ROWS, BLOCK_ROWS],
      [(last - 1) * BLOCK_ROWS, BLOCK_ROWS],
    ]);
    expect(grid.rowHeader(999999)).toBe('1,000,000');
    const view = document.querySelector('.sheet-view') as HTMLElement;
    expect(view.dataset.viewRowNumbers).toBe('999981,999982,999983,999984,999985,999986,999987,999988,999989,999990');
    expect(view.dataset.blocksLoading).toBe('0');

    // Walking down the page keeps at most the held blocks: the first ones are let go.
    for (let block = 1; block < 100; block += 2) {
      await act(async () => grid.onVisibleRows!(block * BLOCK_ROWS, block * BLOCK_ROWS + 30));
    }
    expect(grid.rowHeader(0)).toBe('');
    expect(grid.rowHeader(99 * BLOCK_ROWS)).toBe((99 * BLOCK_ROWS + 1).toLocaleString('ja-JP'));
  });
});

describe('a sheet without rows', () => {
  it.each([
    ['an empty file', 'loaded', undefined, ['col_1'], 'このシートにはデータがありません'],
    ['a load that failed before any column', 'error', 'フォルダーは読み込めません: /d', [], '読み込みに失敗しました: フォルダーは読み込めません: /d'],
  ] as const)('%s: "0件" and an empty state instead of a grid', async (_name, status, message, columns, text) => {
    fake.rows = 0;
    fake.columns = [...columns];
    show({ ...entry(status, 'Tempty'), message });
    await wait(100);
    expect(rangeText()).toBe('0件');
    expect(screen.queryByTestId('grid')).toBeNull();
    expect(document.querySelector('.sheet-empty-state')!.textContent).toContain(text);
  });

  it('a failed load with rows shows them, and the reason above them', async () => {
    fake.rows = 10;
    show({ ...entry('error', 'Tpartial'), message: '列を追加できませんでした' });
    await wait(100);
    expect(screen.getByTestId('grid').textContent).toBe('10');
    expect(screen.getByRole('alert').textContent).toContain('読み込みに失敗しました: 列を追加できませんでした');
    expect(document.querySelector('.sheet-empty-state')).toBeNull();
  });

  it('a sheet still loading keeps its grid while it has no rows yet', async () => {
    fake.rows = 0;
    show(entry('loading', 'Tstarting'));
    await wait(100);
    expect(screen.getByTestId('grid')).toBeTruthy();
  });
});

describe('edits', () => {
  const type = (row: number, col: number, newValue: string) =>
    act(() => fake.grid!.props.onAfterChange!([{ row, col, oldValue: `col_${col + 1}:${row + 1}`, newValue }], 'edit'));
  const commitButton = () => button('修正を SQLite に反映する');
  const updates = () => fake.calls.filter(([c]) => c === 'invoke_update').map(([, a]) => a.list as string[]);
  const view = () => document.querySelector('.sheet-view')!;

  it('become pending changes that the commit button counts and sends; a failed commit keeps them', async () => {
    fake.rows = 5;
    show(entry('loaded', 'Tedit'));
    await wait(100);
    expect(commitButton().disabled).toBe(true);
    type(0, 1, "it's");
    act(() => fake.grid!.props.contextMenu!.onSelect('insert_row_below', [{ row1: 4, col1: 0, row2: 5, col2: 0 }]));
    expect(commitButton().textContent).toBe('2');
    expect(fake.grid!.props.rowHeader(5)).toBe('[new]');
    act(() => fake.grid!.props.onAfterUndo!());
    expect(view().getAttribute('data-pending-count')).toBe('1');
    act(() => fake.grid!.props.onAfterRedo!());

    fake.updateFails = 'no such table: Tedit';
    await act(async () => fireEvent.click(commitButton()));
    expect(screen.getByTestId('commit-error').textContent).toContain('修正を SQLite に反映できませんでした: no such table: Tedit');
    expect(commitButton().textContent).toBe('2');
    const sent = updates()[0];
    expect(sent[0]).toBe(`UPDATE "Tedit" SET "col_2" = 'it''s', "col_2_real" = NULL, "col_2_date" = NULL WHERE id = 1`);
    // the two rows below in one statement
    expect(sent.filter((q) => q.startsWith('INSERT'))).toEqual([expect.stringMatching(/WHERE i < 2\) SELECT 0 - i, /)]);
    expect(sent.at(-1)).toMatch(/^UPDATE "Tedit" SET id = .* WHERE id BETWEEN -2 AND -1$/);

    fake.updateFails = null;
    const pages = selects().length;
    await act(async () => fireEvent.click(commitButton()));
    expect(updates()[1]).toEqual(sent);
    expect(selects().length).toBe(pages + 1);
    expect(screen.queryByTestId('commit-error')).toBeNull();
    expect(commitButton().disabled).toBe(true);
  });

  it('survive reloads nobody asked for; a page move asks first', async () => {
    fake.rows = 2500;
    show(entry('loaded', 'Tkeep'));
    await wait(100);
    type(0, 0, 'x');
    const pages = selects().length;
    await act(async () => fake.firstHandlers.forEach((h) => h()));
    expect(selects().length).toBe(pages);
    await act(async () => fireEvent.click(button('次のページを表示する')));
    expect(selects().length).toBe(pages);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '編集を続ける' })));
    expect(view().getAttribute('data-pending-count')).toBe('1');
    await act(async () => fireEvent.click(button('次のページを表示する')));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '修正を破棄する' })));
    await wait(10);
    expect(selects().at(-1)!.offset).toBe(1000);
    expect(view().getAttribute('data-pending-count')).toBe('0');
  });

  it('after a commit whose page does not come, take no edits and say so until a reload brings the page', async () => {
    fake.rows = 3;
    show(entry('loaded', 'Tstale'));
    await wait(100);
    act(() => fake.grid!.props.contextMenu!.onSelect('insert_row_below', [{ row1: 2, col1: 0, row2: 2, col2: 0 }]));
    type(3, 0, 'new');
    fake.selectFails = 'database is locked';
    await act(async () => fireEvent.click(commitButton()));
    expect(updates()).toHaveLength(1);
    expect(screen.queryByTestId('commit-error')).toBeNull();
    expect(screen.getByTestId('reload-failure').textContent).toContain('表示を更新できませんでした: database is locked');
    expect(view().getAttribute('data-page-outdated')).toBe('true');
    expect(fake.grid!.props.readOnly).toBe(true);
    // The added row has its real id in the sheet only: an edit of it would reach no row.
    type(3, 0, 'lost');
    act(() => fake.grid!.props.contextMenu!.onSelect('insert_row_above', [{ row1: 3, col1: 0, row2: 3, col2: 0 }]));
    expect(view().getAttribute('data-pending-count')).toBe('0');
    expect(commitButton().disabled).toBe(true);

    fake.selectFails = null;
    fake.rows = 4;
    await act(async () => fireEvent.click(button('再度データを取得する')));
    await wait(0);
    expect(screen.queryByTestId('reload-failure')).toBeNull();
    expect(fake.grid!.props.readOnly).toBe(false);
    type(3, 0, 'again');
    await act(async () => fireEvent.click(commitButton()));
    expect(updates()[1]).toEqual([`UPDATE "Tstale" SET "col_1" = 'again', "col_1_real" = NULL, "col_1_date" = NULL WHERE id = 4`]);
  });
});
