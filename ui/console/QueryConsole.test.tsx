import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useImperativeHandle } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SheetGridProps } from '../grid/SheetGrid';
import type { DirectorySheet } from '../workspace/sheetDirectory';
import { SCHEMA_QUERY } from './catalog';
import { RESULT_ROW_LIMIT } from './consoleQuery';
import QueryConsole, { STOP_RETRY_MS } from './QueryConsole';
import type { SqlEditorProps } from './SqlEditor';

// The core: console runs wait until a test answers them; the schema query answers at once. Core events and the
// main window's list of sheets are sent by the tests.
const fake = vi.hoisted(() => ({
  calls: [] as Array<[string, Record<string, unknown>]>,
  pending: [] as Array<{ resolve(v: unknown): void; reject(e: unknown): void }>,
  schema: [] as string[][],
  grids: [] as SheetGridProps[],
  events: new Map<string, (payload: unknown) => void>(),
  directory: null as ((sheets: DirectorySheet[]) => void) | null,
  inserted: [] as string[],
}));

vi.mock('../transport', () => ({
  invoke: (command: string, args: Record<string, unknown> = {}) => {
    fake.calls.push([command, args]);
    if (command === 'invoke_interrupt_query') return Promise.resolve(true);
    if (command === 'invoke_query_console' && args.query === SCHEMA_QUERY) return Promise.resolve(fake.schema);
    if (command === 'invoke_query_console') return new Promise((resolve, reject) => fake.pending.push({ resolve, reject }));
    return Promise.reject('unknown command');
  },
  listen: (name: string, handler: (payload: unknown) => void) => {
    fake.events.set(name, handler);
    return () => fake.events.delete(name);
  },
  SqlFailure: class {
    constructor(
      readonly message: string,
      readonly offset: number,
    ) {}
    toString() {
      return this.message;
    }
  },
}));

vi.mock('../workspace/sheetDirectory', () => ({
  watchSheetDirectory: (onChange: (sheets: DirectorySheet[]) => void) => {
    fake.directory = onChange;
    return () => (fake.directory = null);
  },
}));

// CodeMirror's own behaviour is tested with it; here a text field stands in, with the editor's run key and F1.
vi.mock('./SqlEditor', () => ({
  default: function SqlEditorStandIn({ value, onChange, onRun, onShowCommands, catalog, fault, handleRef }: SqlEditorProps) {
    useImperativeHandle(handleRef, () => ({ insert: (text: string) => fake.inserted.push(text) }), []);
    return (
      <textarea
        data-testid="editor"
        data-catalog={JSON.stringify(catalog)}
        data-fault={JSON.stringify(fault)}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={(e) => {
          if (e.ctrlKey && e.code === 'Enter') {
            e.preventDefault();
            e.stopPropagation();
            onRun();
          }
          if (e.key === 'F1') onShowCommands();
        }}
      />
    );
  },
}));

vi.mock('../grid/SheetGrid', () => ({
  default: (props: SheetGridProps) => {
    fake.grids.push(props);
    return <div data-testid="grid">{props.headers.join(',')}</div>;
  },
}));

const runs = () => fake.calls.filter(([c, a]) => c === 'invoke_query_console' && a.query !== SCHEMA_QUERY).map(([, a]) => a);
const schemaReads = () => fake.calls.filter(([c, a]) => c === 'invoke_query_console' && a.query === SCHEMA_QUERY).length;
const interrupts = () => fake.calls.filter(([c]) => c === 'invoke_interrupt_query').length;
const consoleRoot = () => document.querySelector('.query-console') as HTMLElement;
const runButton = () => screen.getByTestId('run-button') as HTMLButtonElement;
const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));
const editor = async () => {
  await settle();
  return screen.getByTestId('editor') as HTMLTextAreaElement;
};
const type = async (text: string) => fireEvent.change(await editor(), { target: { value: text } });
const ctrlEnter = (target: EventTarget = window) =>
  act(() => void target.dispatchEvent(new KeyboardEvent('keydown', { code: 'Enter', ctrlKey: true, bubbles: true, cancelable: true })));
const answer = (value: unknown) => act(async () => fake.pending.shift()!.resolve(value));
const fail = (message: string) => act(async () => fake.pending.shift()!.reject(message));
/** A text of the active tab's content (a tab left a moment ago may still be fading out). */
const shownText = (testId: string) => document.querySelector(`.tab-pane.active [data-testid=${testId}]`)?.textContent;
const tabTitles = () => screen.queryAllByRole('tab').map((t) => t.textContent);

beforeEach(() => {
  vi.useFakeTimers();
  fake.calls = [];
  fake.pending = [];
  fake.schema = [['Tsheet', 'col_1'], ['Tsheet', 'col_1_real']];
  fake.grids = [];
  fake.events.clear();
  fake.directory = null;
  fake.inserted = [];
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the query console', () => {
  it('sends nothing for a blank query, by button or key; the run button is disabled meanwhile', async () => {
    render(<QueryConsole />);
    await type('  \n  ');
    expect(runButton().disabled).toBe(true);
    await ctrlEnter();
    await ctrlEnter(await editor());
    expect(runs()).toEqual([]);
    expect(screen.getByText('SQLクエリを入力してください')).toBeTruthy();
  });

  it('runs the whole text once per Ctrl+Enter, from the editor or the window, and from the button', async () => {
    render(<QueryConsole />);
    await type('SELECT 1 AS n;\n');
    expect(screen.getByText('編集中')).toBeTruthy();
    await ctrlEnter(await editor());
    expect(runs()).toEqual([{ query: 'SELECT 1 AS n;\n', columns: true, limit: RESULT_ROW_LIMIT, outcome: true }]);
    expect(runButton().disabled).toBe(true);
    expect(screen.getByTestId('stop-button')).toBeTruthy();
    await answer({ rows: [['n'], ['1']], total: 1 });
    expect(tabTitles()).toEqual(['SQLエディタ編集中', '結果 #11行']);
    expect(consoleRoot().dataset.active).toBe('0');
    expect(fake.grids.at(-1)!.headers).toEqual(['n']);
    expect(screen.getByTestId('results-badge').textContent).toBe('1件の結果');

    await ctrlEnter();
    await answer({ rows: [['n']], total: 0, kind: 'SELECT', changes: null });
    fireEvent.click(runButton());
    await answer({ rows: [[]], total: 0, kind: 'UPDATE', changes: 228 });
    expect(runs()).toHaveLength(3);
    expect(tabTitles().slice(1)).toEqual(['結果 #11行', '結果 #20行', '結果 #3228行変更']);
    expect(consoleRoot().dataset.active).toBe('2');
    expect(screen.getByTestId('results-badge').textContent).toBe('3件の結果');
  });

  it('a statement without result columns says what it did instead of showing a grid', async () => {
    render(<QueryConsole />);
    await type('UPDATE t SET a = 1');
    fireEvent.click(runButton());
    const grids = fake.grids.length;
    await answer({ rows: [[]], total: 0, kind: 'UPDATE', changes: 228 });
    expect(shownText('outcome-text')).toBe('228 行を更新しました');
    expect(fake.grids).toHaveLength(grids);
    fireEvent.click(runButton());
    await answer({ rows: [[]], total: 0, kind: 'CREATE TABLE', changes: null });
    expect(shownText('outcome-text')).toBe('CREATE TABLE を実行しました');
    expect(tabTitles().at(-1)).toBe('結果 #2完了');
    // Rows changed and returned (RETURNING): the grid, and the count beside it.
    fireEvent.click(runButton());
    await answer({ rows: [['a'], ['1']], total: 1, kind: 'INSERT', changes: 1 });
    expect(shownText('outcome-badge')).toBe('1 行を挿入しました');
    expect(fake.grids.at(-1)!.headers).toEqual(['a']);
  });

  it('a failure shows its message in the editor tab and keeps the tabs and the elapsed time', async () => {
    render(<QueryConsole />);
    await type('SELECT 1');
    fireEvent.click(runButton());
    await answer({ rows: [['1'], ['1']], total: 1 });
    const elapsed = screen.queryByTestId('elapsed-badge')?.textContent;
    await type('SELECT 1;\nSELEC 1');
    await act(async () => void fireEvent.click(runButton()));
    const { SqlFailure } = await import('../transport');
    await act(async () => fake.pending.shift()!.reject(new SqlFailure('near "SELEC": syntax error', 10)));
    expect(tabTitles()).toHaveLength(2);
    expect(consoleRoot().dataset.active).toBe('editor');
    expect(screen.getByTestId('run-failure').textContent).toBe('SQL の実行に失敗しました (near "SELEC": syntax error)');
    expect(screen.getByTestId('run-failure-place').textContent).toBe('2 行目 1 列目');
    expect(screen.queryByTestId('elapsed-badge')?.textContent).toBe(elapsed);
    expect((await editor()).value).toBe('SELECT 1;\nSELEC 1');
    expect(JSON.parse((await editor()).dataset.fault!)).toEqual({ from: 10, to: 15, message: 'near "SELEC": syntax error' });
    // Once the text changes the mark goes (it belonged to the text that failed); the message stays.
    await type('SELECT 1;\nSELECT 1');
    expect(JSON.parse((await editor()).dataset.fault!)).toBeNull();
    expect(screen.getByTestId('run-failure')).toBeTruthy();
  });

  it('a run stopped from the main window says it was stopped', async () => {
    render(<QueryConsole />);
    await type('SELECT 1');
    fireEvent.click(runButton());
    await fail('interrupted');
    expect(screen.getByTestId('run-failure').textContent).toBe('クエリを停止しました');
  });

  it('says when only the first rows of a result came', async () => {
    render(<QueryConsole />);
    await type('SELECT * FROM big');
    fireEvent.click(runButton());
    await answer({ rows: [['a'], ['1'], ['2']], total: 1234567 });
    expect(screen.getByTestId('cut-notice').textContent).toBe('全 1,234,567 行のうち先頭の 2 行を表示しています');
    expect(tabTitles()[1]).toBe('結果 #11,234,567行');
  });

  it('stopping asks the core again until every run has answered, then stops asking', async () => {
    render(<QueryConsole />);
    await type('WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n');
    fireEvent.click(runButton());
    await ctrlEnter();
    fireEvent.click(screen.getByTestId('stop-button'));
    await settle();
    expect(interrupts()).toBe(1);
    expect((screen.getByTestId('stop-button') as HTMLButtonElement).disabled).toBe(true);
    await act(async () => void (await vi.advanceTimersByTimeAsync(STOP_RETRY_MS * 3)));
    expect(interrupts()).toBe(4);
    await fail('interrupted');
    await act(async () => void (await vi.advanceTimersByTimeAsync(STOP_RETRY_MS)));
    expect(interrupts()).toBe(5);
    await fail('interrupted');
    const asked = interrupts();
    await act(async () => void (await vi.advanceTimersByTimeAsync(STOP_RETRY_MS * 5)));
    expect(interrupts()).toBe(asked);
    expect(screen.queryByTestId('stop-button')).toBeNull();
    expect(screen.getByTestId('run-failure').textContent).toBe('クエリを停止しました');
    expect(tabTitles()).toHaveLength(1);
  });

  it('lists the sheets by the main window\'s names and puts a clicked name at the cursor', async () => {
    fake.schema = [
      ['Tpeople01', 'ordinal'],
      ['Tpeople01', 'deleted_at'],
      ['Tpeople01', 'col_1'],
      ['Tpeople01', 'col_1_real'],
      ['mine', 'a'],
    ];
    render(<QueryConsole />);
    await settle();
    const panelTables = () => [...document.querySelectorAll('[data-table]')].map((e) => [e.getAttribute('data-table'), e.getAttribute('data-sheet')]);
    expect(panelTables()).toEqual([
      ['Tpeople01', ''],
      ['mine', ''],
    ]);
    act(() => fake.directory!([{ table: 'Tpeople01', name: 'people.csv', columns: [{ origin: 'col_1', name: '氏名', hidden: false }] }]));
    await settle();
    expect(panelTables()).toEqual([
      ['Tpeople01', 'people.csv'],
      ['mine', ''],
    ]);
    fireEvent.click(screen.getByText('氏名'));
    fireEvent.click(screen.getByText('数値'));
    fireEvent.click(screen.getByText('people.csv'));
    expect(fake.inserted).toEqual(['col_1', 'col_1_real', 'Tpeople01']);
    expect(JSON.parse((await editor()).dataset.catalog!)[0]).toMatchObject({ table: 'Tpeople01', sheet: 'people.csv' });

    // The list folds away and comes back.
    fireEvent.click(screen.getByRole('button', { name: 'テーブル一覧を隠す' }));
    expect(screen.queryByText('people.csv')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'テーブル一覧を表示' }));
    expect(screen.getByText('people.csv')).toBeTruthy();
  });

  it('reads the tables again when an import began or ended, the main window\'s sheets changed, and after a run', async () => {
    render(<QueryConsole />);
    await settle();
    const before = schemaReads();
    act(() => fake.events.get('emit-first')!(null));
    act(() => fake.events.get('emit-open')!('Tnew'));
    act(() => fake.directory!([]));
    await type('CREATE TABLE x (a)');
    fireEvent.click(runButton());
    await answer({ rows: [[]], total: 0, kind: 'CREATE TABLE', changes: null });
    await settle();
    expect(schemaReads()).toBe(before + 4);
  });

  it('F1 in the editor shows the list of the editor\'s commands and keys', async () => {
    render(<QueryConsole />);
    fireEvent.keyDown(await editor(), { key: 'F1', code: 'F1' });
    await settle();
    expect(screen.getByText('エディタのコマンドとキー')).toBeTruthy();
    expect(screen.getByText('クエリを実行')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('コマンド名またはキーで絞り込む'), { target: { value: 'ctrl+f' } });
    expect(screen.getByText('検索と置換を開く')).toBeTruthy();
    expect(screen.queryByText('クエリを実行')).toBeNull();
  });

  it('copies the query text, clears the results, and reads the completion names again on focus', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    render(<QueryConsole />);
    const tables = async () => JSON.parse((await editor()).dataset.catalog!).map((t: { table: string }) => t.table);
    expect(await tables()).toEqual(['Tsheet']);
    await type('SELECT 2');
    fireEvent.click(runButton());
    await answer({ rows: [['2'], ['2']], total: 1 });
    fireEvent.click(screen.getByText('オプション'));
    fireEvent.click(screen.getByText('クエリをコピー'));
    expect(writeText).toHaveBeenCalledWith('SELECT 2');
    fireEvent.click(screen.getByText('オプション'));
    fireEvent.click(screen.getByText('結果をクリア'));
    expect(tabTitles()).toEqual(['SQLエディタ編集中']);
    expect(screen.queryByTestId('elapsed-badge')).toBeNull();
    expect(screen.queryByTestId('results-badge')).toBeNull();

    fake.schema = [['Tother', 'col_1']];
    await act(async () => void window.dispatchEvent(new Event('focus')));
    expect(await tables()).toEqual(['Tother']);
  });
});
